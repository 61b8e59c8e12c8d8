// The libcurl transport: one easy handle per call, GET only, nothing followed, nothing kept.

#include "site_services.h"

#include <curl/curl.h>
#include <memory>

namespace velmora::sky {

namespace {

// libcurl's global state is set up once per process, on first use; the statics are initialised
// thread-safely and never torn down (the process ends with them).
bool curl_ready()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Sink
{
    std::string *body;
    bool too_big = false;
};

size_t write_body(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t n = size * count;
    if (n > HTTP_MAX_BODY - sink->body->size()) {
        // Returning less than was handed over makes libcurl abort with CURLE_WRITE_ERROR.
        sink->too_big = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

// Returning non-zero makes libcurl abort with CURLE_ABORTED_BY_CALLBACK.
int check_cancel(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const CancelFlag *>(user);
    return cancel->load() ? 1 : 0;
}

struct EasyDeleter
{
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};

} // namespace

HttpReply http_get(const std::string &url, const std::string &ca_bundle, long timeout_ms,
                   const CancelFlag *cancel)
{
    HttpReply reply;
    // libcurl reads 0 as "no time-out at all"; a call here always has one.
    if (timeout_ms <= 0)
        timeout_ms = HTTP_TIMEOUT_MS;
    if (!curl_ready()) {
        reply.error = "libcurl could not be initialised";
        return reply;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        reply.error = "libcurl could not be initialised";
        return reply;
    }
    CURL *h = easy.get();
    char error_text[CURL_ERROR_SIZE] = {};
    Sink sink { &reply.body };

    bool set_up = curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK;
    auto opt = [&](CURLoption option, auto value) {
        set_up = set_up && curl_easy_setopt(h, option, value) == CURLE_OK;
    };
    opt(CURLOPT_ERRORBUFFER, error_text);
    opt(CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    opt(CURLOPT_PROTOCOLS_STR, "http,https");
    opt(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    opt(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    opt(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    opt(CURLOPT_FOLLOWLOCATION, 0L);
    // The program runs these calls on worker threads: no signals, and a hard cap on the whole
    // call.
    opt(CURLOPT_NOSIGNAL, 1L);
    opt(CURLOPT_TIMEOUT_MS, timeout_ms);
    opt(CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    opt(CURLOPT_SSL_VERIFYPEER, 1L);
    opt(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_bundle.empty())
        opt(CURLOPT_CAINFO, ca_bundle.c_str());
    // A Content-Length above the limit is refused before the body comes; a body without one is
    // cut off in the write callback.
    opt(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HTTP_MAX_BODY));
    opt(CURLOPT_WRITEFUNCTION, &write_body);
    opt(CURLOPT_WRITEDATA, &sink);
    opt(CURLOPT_USERAGENT, "skyclock");
    if (cancel) {
        if (cancel->load()) {
            reply.error = "cancelled";
            return reply;
        }
        opt(CURLOPT_XFERINFOFUNCTION, &check_cancel);
        opt(CURLOPT_XFERINFODATA, const_cast<CancelFlag *>(cancel));
        opt(CURLOPT_NOPROGRESS, 0L);
    }
    if (!set_up) {
        reply.error = "libcurl refused an option";
        return reply;
    }

    const CURLcode result = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    reply.status = status;
    if (result == CURLE_OK) {
        reply.ok = true;
        return reply;
    }
    reply.body.clear();
    if (result == CURLE_ABORTED_BY_CALLBACK)
        reply.error = "cancelled";
    else if (sink.too_big || result == CURLE_FILESIZE_EXCEEDED)
        reply.error = "reply larger than " + std::to_string(HTTP_MAX_BODY) + " bytes";
    else
        reply.error = error_text[0] ? error_text : curl_easy_strerror(result);
    return reply;
}

} // namespace velmora::sky
