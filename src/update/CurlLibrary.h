#pragma once

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

// libcurl, loaded when the first transfer starts instead of with the
// program: it brings some thirty libraries (TLS, Kerberos, LDAP, SSH, IDN)
// whose loading and set-up no page needs before the first update check.
struct CurlLibrary {
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*multiPerform)(CURLM*, int*);
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd[], unsigned int, int, int*);
    CURLMcode (*multiWakeup)(CURLM*);
    CURLMsg* (*multiInfoRead)(CURLM*, int*);
    CURLMcode (*multiCleanup)(CURLM*);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

// The library, loaded and globally initialised on the first call (from any
// thread); null, with a trace line, when it can't be loaded. It stays loaded
// until the process ends.
const CurlLibrary* Curl();
