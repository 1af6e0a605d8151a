#include "webtools/CurlLibrary.h"

#include <dlfcn.h>

namespace ovwebtools {

namespace {

struct Loaded {
    CurlLibrary entries;
    std::string error;
    bool complete = false;
};

template <class F>
bool Resolve(void* handle, const char* name, F& entry, std::string& error) {
    entry = reinterpret_cast<F>(dlsym(handle, name));
    if (entry == nullptr && error.empty()) error = std::string("libcurl has no ") + name;
    return entry != nullptr;
}

Loaded Open() {
    Loaded loaded;
    // The runtime's own name: the package of the headers need not be there.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        loaded.error = std::string("libcurl could not be loaded: ") + (why != nullptr ? why : "");
        return loaded;
    }
    CurlLibrary& e = loaded.entries;
    std::string& error = loaded.error;
    bool all = true;
    all &= Resolve(handle, "curl_global_init", e.global_init, error);
    all &= Resolve(handle, "curl_easy_init", e.easy_init, error);
    all &= Resolve(handle, "curl_easy_cleanup", e.easy_cleanup, error);
    all &= Resolve(handle, "curl_easy_reset", e.easy_reset, error);
    all &= Resolve(handle, "curl_easy_setopt", e.easy_setopt, error);
    all &= Resolve(handle, "curl_easy_getinfo", e.easy_getinfo, error);
    all &= Resolve(handle, "curl_easy_strerror", e.easy_strerror, error);
    all &= Resolve(handle, "curl_multi_init", e.multi_init, error);
    all &= Resolve(handle, "curl_multi_cleanup", e.multi_cleanup, error);
    all &= Resolve(handle, "curl_multi_add_handle", e.multi_add_handle, error);
    all &= Resolve(handle, "curl_multi_remove_handle", e.multi_remove_handle, error);
    all &= Resolve(handle, "curl_multi_perform", e.multi_perform, error);
    all &= Resolve(handle, "curl_multi_info_read", e.multi_info_read, error);
    all &= Resolve(handle, "curl_multi_poll", e.multi_poll, error);
    all &= Resolve(handle, "curl_multi_wakeup", e.multi_wakeup, error);
    all &= Resolve(handle, "curl_slist_append", e.slist_append, error);
    all &= Resolve(handle, "curl_slist_free_all", e.slist_free_all, error);
    // Kept open: its resolver threads may outlive the last transfer.
    loaded.complete = all;
    return loaded;
}

}  // namespace

const CurlLibrary* LoadCurl(std::string* error) {
    static const Loaded loaded = Open();
    if (!loaded.complete) {
        if (error != nullptr) *error = loaded.error;
        return nullptr;
    }
    return &loaded.entries;
}

}  // namespace ovwebtools
