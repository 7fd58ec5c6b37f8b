#include "platform/linux/http_client_linux.h"

#include <curl/curl.h>

#include <string>

namespace zq {
namespace {

constexpr long kTimeoutSeconds = 60;

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// "http://host:port/" of an absolute URL.
std::string Origin(const std::string& url) {
  const size_t host = url.find("://");
  const size_t path = url.find('/', host == std::string::npos ? 0 : host + 3);
  return path == std::string::npos ? url + "/" : url.substr(0, path + 1);
}

}  // namespace

LinuxHttpClient::LinuxHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

Status LinuxHttpClient::Get(const std::string& url) {
  CURL* request = curl_easy_init();
  if (request == nullptr) return Status::Failed("GET " + Origin(url) + ": no request could be made");
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  // The whole URL goes out as the request target, byte for byte: as a plain
  // URL, libcurl would take a "#" for the start of a fragment and drop the
  // rest of the query.
  curl_easy_setopt(request, CURLOPT_URL, Origin(url).c_str());
  curl_easy_setopt(request, CURLOPT_REQUEST_TARGET, url.c_str());
  curl_easy_setopt(request, CURLOPT_USERAGENT, "HTTP Downloader");
  curl_easy_setopt(request, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(request, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(request, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(request, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(request, CURLOPT_TIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(request, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(request, CURLOPT_WRITEFUNCTION, Discard);
  const CURLcode code = curl_easy_perform(request);
  curl_slist_free_all(headers);
  curl_easy_cleanup(request);
  if (code != CURLE_OK) return Status::Failed("GET " + Origin(url) + ": " + curl_easy_strerror(code));
  return Status::Ok();
}

}  // namespace zq
