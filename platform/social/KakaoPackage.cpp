/*
 * Logs a user in to the simulated Kakao network, keeps the tokens in memory and optionally in a
 * key store, and sends the user's requests with them. Login takes two steps: Authenticate gets a
 * redirect and has it opened, then HandleOpenURL takes the returned code and Exchange trades it
 * for tokens. Requests go through KakaoAuth::Call, which renews an expired access token once and
 * repeats the request. Answers are handled while the transport is pumped, except that
 * LoadLocalUser passes its completion on to the Worker's thread. SetTokens is where answers change
 * the tokens, so the store and the change callback follow from it.
 */
#include "platform/social/KakaoPackage.h"

#include <json/writer.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/keystore/SecureItemStore.h"

namespace platform {

namespace {

constexpr const char* kPrefix = "/simnet/kakao";
constexpr const char* kForm = "application/x-www-form-urlencoded";

KakaoError MakeError(int code, std::string description) {
    KakaoError error;
    error.code = code;
    error.localizedDescription = std::move(description);
    return error;
}

// The error of an answer that is not a 200 with a JSON body: the server's
// "error_msg" when it gave one.
KakaoError AnswerError(const SimNetAnswer& answer) {
    if (!answer.reached) return MakeError(KakaoError::kNoNetwork, "The network connection was lost.");
    const Json::Value& parsed = answer.value;
    std::string text =
        "The operation couldn't be completed. (kakao error " + std::to_string(answer.status) + ".)";
    if (answer.json && parsed.isObject() && parsed["error_msg"].isString())
        text += " " + parsed["error_msg"].asString();
    return MakeError(KakaoError::kHttpError, text);
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation makes jsoncpp write everything on one line, which keeps the form field
    // short.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace

// The package's own thread: runs what it is handed, in order, until the
// package goes; what is left then is dropped.
class KakaoAuth::Worker {
public:
    Worker() : m_thread([this] { Run(); }) {}
    // The flag is set under the lock so that Run cannot miss it between testing its condition and
    // going to sleep. join then waits for any work already running, so destruction can take as
    // long as that work does.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void Post(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_wake.notify_one();
    }
    std::size_t Pending() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Work being run has already left the queue, so it is counted through m_busy. With one
        // running and two waiting this gives 3, and it reaches 0 only when the last one has
        // returned.
        return m_work.size() + (m_busy ? 1 : 0);
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_work.empty(); });
            // Tested before taking work, so a stop wins over a queue that still has entries.
            if (m_stop) return;
            std::function<void()> work = std::move(m_work.front());
            m_work.pop_front();
            m_busy = true;
            // The lock is released while the work runs, so that the work itself, or another
            // thread, can call Post or Pending without blocking on it. m_busy is set before the
            // release, which leaves no moment where running work goes uncounted.
            lock.unlock();
            work();
            lock.lock();
            m_busy = false;
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stop = false;
    bool m_busy = false;
    // Declared last because its thread starts in the constructor and uses every member above at
    // once; members are initialised in declaration order.
    std::thread m_thread;
};

KakaoAuth::KakaoAuth(std::string clientId, std::string clientSecret, std::string redirectUri,
                     std::string accessToken, std::string refreshToken, KakaoPackageSettings settings)
    : m_clientId(std::move(clientId)),
      m_clientSecret(std::move(clientSecret)),
      m_redirectUri(std::move(redirectUri)),
      m_accessToken(std::move(accessToken)),
      m_refreshToken(std::move(refreshToken)),
      m_settings(std::move(settings)),
      m_transport({m_settings.serverUrl, m_settings.caFile, m_settings.connectTimeoutMs,
                   m_settings.transferTimeoutMs}),
      m_worker(std::make_unique<Worker>()) {
    // Tokens given by the caller win over stored ones, and without a key store path there is
    // nothing to restore.
    if (!m_accessToken.empty() || m_settings.keyStorePath.empty()) return;
    const SecureItemStore store(m_settings.keyStorePath);
    SecureItem access, refresh;
    if (store.Find({kKakaoKeyService, "", kKakaoKeyAccessToken}, access) != SecureItemStore::kOk ||
        access.data.empty())
        return;
    // A missing refresh token is acceptable: the access token alone is enough to make requests,
    // only without renewal. A missing or empty access token, by contrast, restores nothing.
    if (store.Find({kKakaoKeyService, "", kKakaoKeyRefreshToken}, refresh) != SecureItemStore::kOk)
        refresh.data.clear();
    m_accessToken = access.data;
    m_refreshToken = refresh.data;
    // Posted rather than called, because nobody can have set the change callback while the
    // constructor is still running. It is tested when the work runs, so a callback set before the
    // first Pump hears about the restored tokens.
    m_transport.Post([this] {
        if (m_didChange) m_didChange();
    });
}

KakaoAuth::~KakaoAuth() {
    // The worker first: nothing it runs may outlive the transport.
    m_worker.reset();
}

void KakaoAuth::Pump() {
    m_transport.Pump();
}

std::size_t KakaoAuth::Pending() const {
    return m_transport.Pending() + m_worker->Pending();
}

void KakaoAuth::OnWorker(std::function<void()> work) {
    m_worker->Post(std::move(work));
}

// Replaces both tokens together and mirrors them in the key store. An empty token deletes its
// entry, so SetTokens("", "") is how the user is logged out and no old token is restored at the
// next start.
void KakaoAuth::SetTokens(std::string access, std::string refresh) {
    m_accessToken = std::move(access);
    m_refreshToken = std::move(refresh);
    if (!m_settings.keyStorePath.empty()) {
        const SecureItemStore store(m_settings.keyStorePath);
        for (const auto& [name, value] :
             {std::pair<const char*, const std::string*>{kKakaoKeyAccessToken, &m_accessToken},
              {kKakaoKeyRefreshToken, &m_refreshToken}}) {
            const SecureItemKey key{kKakaoKeyService, "", name};
            if (value->empty()) {
                store.Delete(key);
                continue;
            }
            SecureItem item;
            item.account = name;
            item.data = *value;
            // Update only changes an existing entry, so the first save of a token falls through to
            // Add.
            if (store.Update(key, item) == SecureItemStore::kItemNotFound) store.Add(key, item);
        }
    }
    // Always inside Pump: the tokens change only with an answer.
    if (m_didChange) m_didChange();
}

// The presenter is asked later, from the posted work, so even an immediate cancel does not call
// `done` from inside this function. `done` is called without a test and must not be empty. On
// success it is not called here at all but kept until HandleOpenURL brings the code.
void KakaoAuth::Authenticate(std::function<void(const KakaoError* error)> done) {
    m_transport.Post([this, done = std::move(done)] {
        const KakaoLoginDecision decision =
            m_settings.presenter ? m_settings.presenter() : KakaoLoginDecision{};
        if (decision.kind == KakaoLoginDecision::kCancel) {
            const KakaoError error = MakeError(KakaoError::kCancelled, "The user cancelled the login.");
            return done(&error);
        }
        if (decision.kind == KakaoLoginDecision::kFail) return done(&decision.error);
        const std::string body = EncodeForm(
            {{"client_id", m_clientId}, {"redirect_uri", m_redirectUri}, {"account", decision.account}});
        m_transport.Send("POST", std::string(kPrefix) + "/oauth/authorize", body, kForm, "",
                         [this, done](const SimNetAnswer& answer) {
                             const Json::Value& parsed = answer.value;
                             if (!answer.reached || answer.status != 200 || !answer.json ||
                                 !parsed.isObject() || !parsed["redirect"].isString()) {
                                 const KakaoError error = AnswerError(answer);
                                 return done(&error);
                             }
                             // Stored before the URL is opened, because openUrl may lead to
                             // HandleOpenURL at once, and that takes the completion from here.
                             // There is a single slot, so a later login that gets this far
                             // replaces the one waiting.
                             m_pendingLogin = done;
                             if (m_settings.openUrl) m_settings.openUrl(parsed["redirect"].asString());
                         });
    });
}

// Returns true when the URL belongs to this login flow, not when the login has succeeded; the
// outcome comes later through the completion. The URL must begin with the redirect address
// followed by "?code=", and all that follows is the code: an ending of "?code=abc" gives "abc".
bool KakaoAuth::HandleOpenURL(const std::string& url) {
    const std::string lead = m_redirectUri + "?code=";
    if (m_redirectUri.empty() || url.rfind(lead, 0) != 0) return false;
    // Taking the completion out of the slot ensures it is called at most once. It can be empty
    // when no login is waiting, hence the test in the lambda below.
    std::function<void(const KakaoError*)> done = std::exchange(m_pendingLogin, nullptr);
    Exchange(EncodeForm({{"grant_type", "authorization_code"},
                         {"code", url.substr(lead.size())},
                         {"client_id", m_clientId},
                         {"client_secret", m_clientSecret}}),
             [done](const KakaoError* error) {
                 if (done) done(error);
             });
    return true;
}

// Serves both the login code and the refresh token; only the form differs. The tokens are set
// before `done` runs, and Call depends on that order, since its repeated request must use the new
// access token.
void KakaoAuth::Exchange(const std::string& form, std::function<void(const KakaoError* error)> done) {
    m_transport.Send("POST", std::string(kPrefix) + "/oauth/token", form, kForm, "",
                     [this, done = std::move(done)](const SimNetAnswer& answer) {
                         const Json::Value& parsed = answer.value;
                         if (!answer.reached || answer.status != 200 || !answer.json || !parsed.isObject()) {
                             const KakaoError error = AnswerError(answer);
                             return done(&error);
                         }
                         // A good answer without tokens leaves the object unauthenticated.
                         SetTokens(
                             parsed["access_token"].isString() ? parsed["access_token"].asString() : "",
                             parsed["refresh_token"].isString() ? parsed["refresh_token"].asString() : "");
                         done(nullptr);
                     });
}

void KakaoAuth::Call(const std::string& method, const std::string& path, const std::string& form,
                     KakaoReplyDone done, bool retried) {
    // Answered without a request, but through Post, so the caller gets its completion in the same
    // way as for a real answer.
    if (!Authenticated()) {
        return m_transport.Post([done = std::move(done)] {
            const KakaoError error = MakeError(KakaoError::kNotAuthenticated, "The user is not logged in.");
            done(nullptr, &error);
        });
    }
    m_transport.Send(method, std::string(kPrefix) + path, form, kForm, m_accessToken,
                     [this, method, path, form, done, retried](const SimNetAnswer& answer) {
                         if (answer.reached && answer.status == 200 && answer.json)
                             return done(&answer.value, nullptr);
                         // A 401 is taken as an expired access token. `retried` limits this to one
                         // renewal per request: the first 401 leads to an exchange and a second
                         // attempt, and a 401 on that attempt is reported as an error. Without the
                         // flag, a server that keeps refusing would cause an endless loop.
                         if (answer.reached && answer.status == 401 && !retried && !m_refreshToken.empty()) {
                             return Exchange(EncodeForm({{"grant_type", "refresh_token"},
                                                         {"refresh_token", m_refreshToken},
                                                         {"client_id", m_clientId},
                                                         {"client_secret", m_clientSecret}}),
                                             [this, method, path, form, done](const KakaoError* error) {
                                                 if (error != nullptr) {
                                                     // The tokens are dropped before `done` runs, so the
                                                     // completion already finds the user logged out. The
                                                     // change callback is told first, from inside
                                                     // SetTokens.
                                                     SetTokens("", "");
                                                     return done(nullptr, error);
                                                 }
                                                 Call(method, path, form, done, true);
                                             });
                         }
                         const KakaoError error = AnswerError(answer);
                         done(nullptr, &error);
                     });
}

void KakaoLocalUser::LoadLocalUser(KakaoReplyDone done) {
    m_auth.Call("GET", "/v1/user/me", "",
                [this, done = std::move(done)](const Json::Value* reply, const KakaoError* error) {
                    // Copies: the completion runs later, on the package's thread.
                    std::shared_ptr<Json::Value> kept =
                        reply != nullptr ? std::make_shared<Json::Value>(*reply) : nullptr;
                    std::shared_ptr<KakaoError> failed =
                        error != nullptr ? std::make_shared<KakaoError>(*error) : nullptr;
                    // Unlike the other calls here, this completion runs on the worker's thread, so
                    // it must not touch main-thread state without its own care. The shared
                    // pointers keep the copies alive until the work has run, and an empty one
                    // passes on as null.
                    m_auth.OnWorker([done, kept, failed] { done(kept.get(), failed.get()); });
                });
}

void KakaoLocalUser::LoadFriends(KakaoReplyDone done) {
    m_auth.Call("GET", "/v1/friends", "", std::move(done));
}

void KakaoLocalUser::Logout(KakaoFlagDone done) {
    m_auth.Call("POST", "/v1/user/logout", "",
                [this, done = std::move(done)](const Json::Value* reply, const KakaoError* error) {
                    // Logging out clears the local tokens whatever the server says, and before
                    // `done` runs. A false flag therefore means that the server did not confirm,
                    // not that the user is still logged in.
                    m_auth.SetTokens("", "");
                    done(error == nullptr && reply != nullptr, error);
                });
}

// The flag passed to `done` repeats what the error says: true only when a reply came and there was
// no error.
void KakaoLocalUser::SendLinkMessage(const KakaoLinkMessageRequest& request, KakaoFlagDone done) {
    m_auth.Call("POST", "/v1/messages/link",
                EncodeForm({{"receiver_id", request.receiverId},
                            {"message", request.message},
                            {"execute_url", request.executeUrl}}),
                [done = std::move(done)](const Json::Value* reply, const KakaoError* error) {
                    done(error == nullptr && reply != nullptr, error);
                });
}

void KakaoStoryController::ShowStoryView(const std::string& image, const Json::Value& metaInfo,
                                         KakaoFlagDone done) {
    m_auth.Call("POST", "/v1/story/post", EncodeForm({{"image", image}, {"meta", Compact(metaInfo)}}),
                [done = std::move(done)](const Json::Value* reply, const KakaoError* error) {
                    // `done` is called twice for each story: first with the outcome of the post,
                    // then with false and kClosed when the view closes. A failed post is followed
                    // by the closing call as well. The caller must keep what its completion uses
                    // until the second call, and not take that one for a failed post.
                    done(error == nullptr && reply != nullptr, error);
                    const KakaoError closed = MakeError(KakaoError::kClosed, "The story view was closed.");
                    done(false, &closed);
                });
}

}  // namespace platform
