/*
 * Sends GET requests with libcurl loaded at run time, throws away any body, and reports success or
 * a message naming only the URL's origin. Prepare loads the entry points and initializes libcurl
 * once, guarded across threads by a once_flag. Get calls Prepare itself, so an earlier Prepare is
 * optional. Each Get makes its own easy handle and header list and frees both before it returns.
 */
#include "platform/linux/http_client_linux.h"

#include <curl/curl.h>

#include <string>
#include <utility>

#include "platform/linux/loaded_library.h"

namespace zq {

// The entries of libcurl the client calls.
struct LinuxHttpClient::Curl {
  // Filled by Prepare and kept only when every entry resolves.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

namespace {

constexpr long kTimeoutSeconds = 60;

// Accepts and drops each body chunk. Returning size times count tells libcurl the whole chunk was
// handled; any other count would stop the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// "http://host:port/" of an absolute URL.
std::string Origin(const std::string& url) {
  const size_t host = url.find("://");
  const size_t path = url.find('/', host == std::string::npos ? 0 : host + 3);
  return path == std::string::npos ? url + "/" : url.substr(0, path + 1);
}

}  // namespace

LinuxHttpClient::LinuxHttpClient(std::string library) : library_(std::move(library)) {}

LinuxHttpClient::~LinuxHttpClient() = default;

void LinuxHttpClient::Prepare() {
  std::call_once(prepared_, [this] {
    // LoadedLibrary never closes its handle, so the entries found here stay valid after this
    // object goes away.
    const LoadedLibrary library(library_);
    auto curl = std::make_unique<Curl>();
    const bool complete = library.Find("curl_global_init", curl->global_init) &&
                          library.Find("curl_easy_init", curl->easy_init) &&
                          library.Find("curl_easy_setopt", curl->easy_setopt) &&
                          library.Find("curl_easy_perform", curl->easy_perform) &&
                          library.Find("curl_easy_cleanup", curl->easy_cleanup) &&
                          library.Find("curl_easy_strerror", curl->easy_strerror) &&
                          library.Find("curl_slist_append", curl->slist_append) &&
                          library.Find("curl_slist_free_all", curl->slist_free_all);
    // curl_ stays null unless every entry resolved and global init succeeded. call_once does not
    // run again, so every later Get fails the same way.
    if (complete && curl->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) curl_ = std::move(curl);
  });
}

Status LinuxHttpClient::Get(const std::string& url) {
  Prepare();
  if (!curl_) return Status::Failed("GET " + Origin(url) + ": " + library_ + " cannot be loaded");
  const Curl& curl = *curl_;
  CURL* request = curl.easy_init();
  if (request == nullptr) return Status::Failed("GET " + Origin(url) + ": no request could be made");
  // Both headers ask caches not to answer from a stored copy.
  curl_slist* headers = curl.slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl.slist_append(headers, "Pragma: no-cache");
  // The whole URL goes out as the request target, byte for byte: as a plain
  // URL, libcurl would take a "#" for the start of a fragment and drop the
  // rest of the query.
  curl.easy_setopt(request, CURLOPT_URL, Origin(url).c_str());
  curl.easy_setopt(request, CURLOPT_REQUEST_TARGET, url.c_str());
  curl.easy_setopt(request, CURLOPT_USERAGENT, "HTTP Downloader");
  curl.easy_setopt(request, CURLOPT_HTTPHEADER, headers);
  // A fresh connection is opened for each request and not kept afterwards, so no connection
  // outlives a Get.
  curl.easy_setopt(request, CURLOPT_FRESH_CONNECT, 1L);
  curl.easy_setopt(request, CURLOPT_FORBID_REUSE, 1L);
  // Sixty seconds for connecting, and sixty for the whole transfer.
  curl.easy_setopt(request, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
  curl.easy_setopt(request, CURLOPT_TIMEOUT, kTimeoutSeconds);
  // Stops libcurl from using signals for its timeouts, since requests may run on a worker thread.
  curl.easy_setopt(request, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(request, CURLOPT_WRITEFUNCTION, Discard);
  const CURLcode code = curl.easy_perform(request);
  // Freed before the result is checked, so both the failing and the succeeding path release the
  // handle and the headers.
  curl.slist_free_all(headers);
  curl.easy_cleanup(request);
  if (code != CURLE_OK) return Status::Failed("GET " + Origin(url) + ": " + curl.easy_strerror(code));
  return Status::Ok();
}

}  // namespace zq
