// HTTP transfers over libcurl, opened when the first request needs it.
#pragma once

struct HttpTransport;

const HttpTransport* HttpCurl_Transport();
