#include "lib/zephra/source/PoolHooks.h"

#include <string>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "webtools/Thread.h"

namespace zephra {

namespace {

// What the client's dispatchers answer for an operation they do not know.
constexpr int kUnknownOperation = -100000;

class WebToolsThread : public PoolThread {
public:
    WebToolsThread(PoolThreadEntry entry, void* first, void* second, const char* name)
        : m_thread(entry, first, second, name) {}
    void Start(int priority) override { m_thread.Start(priority); }
    int GetState() const override { return m_thread.GetState(); }
    void Join() override { m_thread.Join(); }

private:
    ovwebtools::Thread m_thread;
};

void AnswerUnknownRequest(ZephraRequest* request) {
    request->SetAsynchronous(false);
    request->SetResponseCode(kUnknownOperation);
    request->TriggerCallback();
    delete request;
}

void AnswerUnknownTask(AsyncRequestImpl* task) {
    if (task->callback != nullptr) {
        task->callback(task->operationCode, std::string(), kUnknownOperation, task->callerData);
    }
    delete task;
}

}  // namespace

std::unique_ptr<PoolThread> MakeWebToolsThread(PoolThreadEntry entry, void* first, void* second,
                                               const char* name) {
    return std::make_unique<WebToolsThread>(entry, first, second, name);
}

PoolHooks PoolHooks::WithDefaults(PoolHooks hooks) {
    if (!hooks.runRequest) {
        hooks.runRequest = AnswerUnknownRequest;
    }
    if (!hooks.runTask) {
        hooks.runTask = AnswerUnknownTask;
    }
    if (!hooks.cancelAll) {
        hooks.cancelAll = [] {};
    }
    if (!hooks.makeThread) {
        hooks.makeThread = MakeWebToolsThread;
    }
    if (!hooks.sleep) {
        hooks.sleep = [](unsigned milliseconds) { ovwebtools::Thread::Sleep(milliseconds); };
    }
    return hooks;
}

}  // namespace zephra
