#pragma once
// The billing service's product confirmations: they take the shop's list of
// items as JSON, ask the device store (through the service's StoreDelegate)
// for the products the items name, and hand the list back with what the
// store answered. Items the store does not know drop out.
//
// ConfirmProductRequest ("confirm_product_v2") reads "items" whose elements
// name their product in "id", and prices each from the store alone.
// ConfirmProductCrmRequest ("confirm_product_crm", also made for
// "confirm_cached_products") reads "prices" whose elements carry the
// catalogue's billing methods (the product in "content_id"), keeps the
// catalogue's price where the store's is within 1 % in the same currency and
// takes the store's otherwise. No cache: every confirmation asks the store.
//
// A confirmation started while another one's product request runs sends
// nothing of its own and completes with that answer; the delegate's state
// and items belong to whichever request it ran last.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "iap/IOSBillingRecords.h"
#include "iap/IOSBillingRequests.h"

namespace ovwebtools {
class JsonReader;
class JsonWriter;
}  // namespace ovwebtools

namespace iap {

class StoreDelegate;
struct AppleItemInfo;

// One confirmed item as the confirmations write it.
class ConfirmedItem {
public:
    using Members = std::vector<std::pair<std::string, std::string>>;  // (name, JSON text)

    // The members, then "title", "description" and "locale", then
    // "billing_methods" (the members' own array with the billing method
    // appended, or an array of it alone).
    Code WritePlain(ovwebtools::JsonWriter& writer) const;
    // The members, then "locale", then "billing_methods" as above.
    Code WritePartner(ovwebtools::JsonWriter& writer) const;

    std::string title;
    std::string description;
    std::string locale;
    ios_billing::BillingMethod billingMethod;
    Members members;

private:
    Code WriteTail(ovwebtools::JsonWriter& writer) const;
};

// What both confirmations share: the states, the wait for the delegate's
// answer, and the failures.
class ConfirmationRequest : public IOSBillingRequest {
public:
    enum State { kStateFailed = -1, kStateNew = 0, kStateWaiting = 1, kStateDone = 2, kStateCancelled = 3 };

    ConfirmationRequest(std::uint32_t id, std::uint32_t requesterId, StoreDelegate* storeDelegate);
    bool IsRunning() const override { return m_state == kStateWaiting; }
    bool IsFinished() const override { return m_state == kStateDone || m_state == kStateFailed; }
    bool IsCancelled() const override { return m_state == kStateCancelled; }
    // New: start (waiting, or failed); waiting: poll the delegate and, once
    // it answered, complete (done, or failed).
    void Update() override;
    // Cancels the delegate's product request, which every waiting
    // confirmation shares; leaves without a result. 0.
    Code Cancel() override;

    // Seconds between the product request and the answer.
    double GetWaitSeconds() const { return m_waitSeconds; }

protected:
    // "[confirm_product]" or "[confirm_product_crm]": the failure texts' tag.
    virtual const char* Tag() const = 0;
    // "items" or "prices".
    virtual const char* ListName() const = 0;
    // The element's product identifiers, in the order they are asked for.
    virtual void CollectIdentifiers(const ovwebtools::JsonReader& element,
                                    std::vector<std::string>& identifiers) const = 0;
    // Appends the element's confirmed item to `items` when the store knows it.
    virtual void ConfirmElement(const ovwebtools::JsonReader& element,
                                ovwebtools::JsonWriter& items) const = 0;
    // Before the elements are confirmed.
    virtual void BeforeItems(unsigned) const {}

    // Logs and traces the not-found lines of `id`; null when the table lacks it.
    const AppleItemInfo* Find(const std::string& id) const;
    // Logs and traces the found lines of `id`.
    static void ReportFound(const std::string& id);

    StoreDelegate* m_storeDelegate;

private:
    Code Start();
    Code Complete();
    // Sets the result's text, logs and traces it; returns `code`.
    Code Fail(Code code, const std::string& text);

    int m_state = kStateNew;
    std::int64_t m_startTime = 0;
    std::int64_t m_endTime = 0;
    double m_waitSeconds = 0.0;
};

class ConfirmProductRequest : public ConfirmationRequest {
public:
    using ConfirmationRequest::ConfirmationRequest;
    const char* GetName() const override { return "confirm_product_v2"; }

protected:
    const char* Tag() const override { return "[confirm_product]"; }
    const char* ListName() const override { return "items"; }
    void CollectIdentifiers(const ovwebtools::JsonReader& element,
                            std::vector<std::string>& identifiers) const override;
    void ConfirmElement(const ovwebtools::JsonReader& element, ovwebtools::JsonWriter& items) const override;
    void BeforeItems(unsigned count) const override;
};

class ConfirmProductCrmRequest : public ConfirmationRequest {
public:
    using ConfirmationRequest::ConfirmationRequest;
    const char* GetName() const override { return "confirm_product_crm"; }

protected:
    const char* Tag() const override { return "[confirm_product_crm]"; }
    const char* ListName() const override { return "prices"; }
    void CollectIdentifiers(const ovwebtools::JsonReader& element,
                            std::vector<std::string>& identifiers) const override;
    void ConfirmElement(const ovwebtools::JsonReader& element, ovwebtools::JsonWriter& items) const override;
};

}  // namespace iap
