/*
 * Turns request names into request objects and drives them to "result" events. A constant table
 * maps each name to a maker, its log tags and a busy rule; RunRequest looks the name up, makes the
 * object over one of the two adapters and adds it to m_work, which Update steps after pumping the
 * store. Finished requests and the refusals for an unknown name or a busy delegate leave through
 * m_work.Post, so PopEvent serves them alike. Initialize must succeed before a request is
 * accepted, and Shutdown has to empty m_work while the adapters still exist.
 */
#include "iap/IOSBilling.h"

#include <cstring>

#include "iap/ConfirmProductRequests.h"
#include "iap/Logger.h"
#include "iap/StoreDelegate.h"
#include "iap/TransactionObserver.h"
#include "platform/devicestore/DeviceStore.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using Maker = IOSBillingRequest* (*)(std::uint32_t id, std::uint32_t requesterId, StoreDelegate* delegate,
                                     TransactionObserver* observer);

// Fits a request class built over the delegate to the table's common Maker signature, leaving the
// observer unused. The result may be null without memory, which RunRequest checks.
template <class T>
IOSBillingRequest* MakeWithDelegate(std::uint32_t id, std::uint32_t requesterId, StoreDelegate* delegate,
                                    TransactionObserver*) {
    return new T(id, requesterId, delegate);
}

template <class T>
IOSBillingRequest* MakeWithObserver(std::uint32_t id, std::uint32_t requesterId, StoreDelegate*,
                                    TransactionObserver* observer) {
    return new T(id, requesterId, observer);
}

// One row for each accepted name. Rows may share a class: "confirm_product_crm" and
// "confirm_cached_products" both make a ConfirmProductCrmRequest and differ in their tags.
// RunRequest and IsRequestSupported both search this table, so a new row enables a name for both.
struct RequestKind {
    const char* name;
    const char* logTag;    // the web tools' log lines and the busy result's text
    const char* traceTag;  // the trace lines
    bool confirmation;     // refused as busy while the delegate's product request runs
    Maker make;
};

// In the order names are compared.
constexpr RequestKind kRequests[] = {
    {"confirm_product_v2", "confirm_product", "confirm_product", true,
     MakeWithDelegate<ConfirmProductRequest>},
    {"confirm_product_crm", "confirm_product", "confirm_product_crm", true,
     MakeWithDelegate<ConfirmProductCrmRequest>},
    {"confirm_cached_products", "confirm_cached_products", "confirm_cached_products", true,
     MakeWithDelegate<ConfirmProductCrmRequest>},
    {"restore_purchase", "restore_purchase", "restore_purchase", false,
     MakeWithObserver<RestorePurchaseRequest>},
    {"get_transaction", "get_transaction", "get_transaction", false, MakeWithObserver<GetTransactionRequest>},
    {"finish_transaction", "finish_transaction", "finish_transaction", false,
     MakeWithObserver<FinishTransactionRequest>},
    {"buy_product", "buy_product", "buy_product", false, MakeWithDelegate<BuyProductRequest>},
};

const RequestKind* FindKind(const char* name) {
    if (name == nullptr) return nullptr;
    for (const RequestKind& kind : kRequests)
        if (std::strcmp(kind.name, name) == 0) return &kind;
    return nullptr;
}

// The text goes in as an argument of "%s", so a percent sign inside it is not taken for a
// conversion.
void Trace(int level, int kind, const std::string& text) {
    Logger::GetInstance().Log(level, kind, "%s", text.c_str());
}

}  // namespace

IOSBilling::~IOSBilling() {
    Shutdown();
}

// Null arguments are refused before the state is looked at, so they give kBadArgument even on an
// initialised service. The settings text is only checked for null here.
Code IOSBilling::Initialize(const char* name, const char* settings) {
    if (name == nullptr || settings == nullptr) {
        Trace(Logger::kLevelError, Logger::kKindError, "[IOSBilling] Invalid Initialization params.");
        return kBadArgument;
    }
    if (m_isInitialized) return kWrongState;
    platform::DeviceStore& store = platform::DeviceStore::Default();
    m_storeDelegate = new StoreDelegate(store);
    m_transactionObserver = m_storeDelegate != nullptr ? new TransactionObserver(store) : nullptr;
    // The observer is null on both ways into this branch, so only the delegate needs releasing.
    // m_isInitialized is still false, which lets a later Initialize start over.
    if (m_storeDelegate == nullptr || m_transactionObserver == nullptr) {
        delete m_storeDelegate;
        m_storeDelegate = nullptr;
        return kNoMemory;
    }
    m_store = &store;
    m_name = name;
    m_isInitialized = true;
    return kOk;
}

Code IOSBilling::Shutdown() {
    if (!m_isInitialized) return kOk;
    // Must come before the deletes: the requests in the list hold plain pointers to the adapters
    // and do not own them.
    m_work.Clear();
    delete m_storeDelegate;
    m_storeDelegate = nullptr;
    delete m_transactionObserver;
    m_transactionObserver = nullptr;
    m_store = nullptr;
    m_isInitialized = false;
    return kOk;
}

// Reports the refusal twice, as the returned code and as a queued "result" event. No id is drawn
// from the counter; the event carries requestId as the caller passed it.
Code IOSBilling::RefuseUnknown(const char* request, std::uint32_t requesterId, std::uint32_t requestId) {
    ovwebtools::Log(ovwebtools::kLogMinor, "Request %s not found", request);
    Logger::GetInstance().Log(Logger::kLevelNotice, Logger::kKindInfo, "[IOSBilling] Request %s not found",
                              request);
    m_work.Post(requestId, requesterId, m_name,
                Result(static_cast<int>(kBadArgument), "Invalid request name"), "");
    return kBadArgument;
}

Code IOSBilling::RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                            std::uint32_t& requestId) {
    if (!m_isInitialized) return kWrongState;
    if (request == nullptr) return kBadArgument;
    const RequestKind* kind = FindKind(request);
    if (kind == nullptr) return RefuseUnknown(request, requesterId, requestId);
    // A busy confirmation is answered through the event queue, so the call itself returns kOk
    // although no request object is made and requestId keeps the caller's value.
    if (kind->confirmation && m_storeDelegate->getState() == StoreDelegate::kStateRunning) {
        const std::string busy = std::string("[") + kind->logTag + "] Product request already running";
        ovwebtools::Log(ovwebtools::kLogMinor, "%s", busy.c_str());
        Trace(Logger::kLevelNotice, Logger::kKindInfo,
              std::string("[IOSBilling] [") + kind->traceTag + "] Product request already running");
        m_work.Post(requestId, requesterId, m_name, Result(static_cast<int>(kBusy), busy.c_str()), "");
        return kOk;
    }
    IOSBillingRequest* made =
        kind->make(m_nextRequestId, requesterId, m_storeDelegate, m_transactionObserver);
    if (made == nullptr) {
        ovwebtools::Log(ovwebtools::kLogMinor, "[%s] Could not create request object", kind->logTag);
        Trace(Logger::kLevelError, Logger::kKindError,
              std::string("[IOSBilling] [") + kind->traceTag + "] Could not create request object");
        return kNoMemory;
    }
    // Counted only once the object exists, so a failed allocation uses up no id: the first request
    // made gets 1, the next 2.
    ++m_nextRequestId;
    requestId = made->GetId();
    // The input arrives after construction, so a request's constructor cannot read it; those that
    // need it parse it in their Update. Null data leaves it empty.
    if (data != nullptr) made->m_inputData = data;
    m_work.Add(made);
    return kOk;
}

Code IOSBilling::CancelRequest(std::uint32_t requestId) {
    if (!m_isInitialized) return kWrongState;
    return m_work.Cancel(requestId);
}

bool IOSBilling::IsRequestSupported(const char* request) const {
    return FindKind(request) != nullptr;
}

bool IOSBilling::HasRequest(std::uint32_t requestId) const {
    return m_isInitialized && m_work.Has(requestId);
}

void IOSBilling::Update() {
    if (!m_isInitialized) return;
    // Pumped before the step, so an answer the store delivers now is seen by the waiting requests
    // in this same update.
    m_store->Pump();
    m_work.Step([this](IOSBillingRequest& request) {
        m_work.Post(request.GetId(), request.GetRequesterId(), m_name, request.m_result,
                    request.m_outputData);
    });
}

Code IOSBilling::PopEvent(EventHandle& out) {
    if (!m_isInitialized) return kWrongState;
    return m_work.Pop(out);
}

}  // namespace iap
