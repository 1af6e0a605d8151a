#include "lib/zephra/source/ServiceRequest.h"

#include <cstdio>
#include <ctime>

#include "lib/zephra/source/ZephraRequest.h"
#include "webtools/UrlRequest.h"

namespace zephra {

namespace {

// Indexed by the manager's method number.
constexpr int kWebToolsMethods[] = {
    ovwebtools::UrlRequest::kGet,
    ovwebtools::UrlRequest::kPost,
    ovwebtools::UrlRequest::kDelete,
    ovwebtools::UrlRequest::kHead,
};

}  // namespace

int ToWebToolsMethod(int serviceMethod) {
    if (serviceMethod < 0 || serviceMethod >= static_cast<int>(std::size(kWebToolsMethods))) return 0;
    return kWebToolsMethods[serviceMethod];
}

ServiceRequest::ServiceRequest(const ZephraRequest* bound) {
    char id[64];
    if (bound != nullptr) {
        m_bound = new ZephraRequest(*bound);
        requestId = m_bound->GetRequestIdString();
    } else {
        std::snprintf(id, sizeof id, "%p_%ld", static_cast<void*>(this), static_cast<long>(std::clock()));
        requestId = id;
    }
}

ServiceRequest::~ServiceRequest() {
    delete m_bound;
}

void ServiceRequest::AddRef() {
    m_referenceLock.Lock();
    ++m_references;
    m_referenceLock.Unlock();
}

void ServiceRequest::Release() {
    m_referenceLock.Lock();
    const bool last = --m_references <= 0;
    m_referenceLock.Unlock();
    if (last) delete this;
}

bool ServiceRequest::IsCancelled() const {
    return m_bound != nullptr && m_bound->IsCancelled();
}

void ServiceRequest::Finish(int code, const std::string& text) {
    completion.Lock();
    if (state != kDone && state != kCollected) {
        status = code;
        response = text;
        state = kDone;
        completion.Signal();
    }
    completion.Unlock();
}

void ServiceRequest::WaitDone() {
    completion.Lock();
    while (state != kDone && state != kCollected) completion.Wait();
    completion.Unlock();
}

}  // namespace zephra
