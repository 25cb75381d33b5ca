// Ping: the engine's ping of an address, and host-name resolution, behind one seam each.
//  - Ping::Start(address) makes a ping through the installed factory. The null factory (the
//    default: this headless engine sends no ICMP) gives pings that never finish; PingFake makes
//    pings that finish after a set number of polls with a set time, or never.
//  - Dns::ResolveAsync(host) resolves on a worker thread of its own and answers through a shared
//    result the main thread polls (done, addresses as text). The resolver is a seam too: the
//    default calls getaddrinfo; a test installs one that answers at once, fails, or hangs until
//    released. A lookup that never ends holds only its worker, never the caller.
//  - Dns::IsNumericAddress: an IPv4 or IPv6 literal.
// Threads: Ping on the main thread; Dns results may be read from any thread.
// Does not: time out a ping (the caller decides), cache lookups.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class PingHandle {
public:
    virtual ~PingHandle() = default;
    virtual const std::string& ip() const = 0;
    virtual bool isDone() = 0;
    virtual int time() const = 0;  // milliseconds; -1 until done
};

class Ping {
public:
    using Factory = std::function<std::unique_ptr<PingHandle>(const std::string& address)>;
    static std::unique_ptr<PingHandle> Start(const std::string& address);
    // Null: the null factory again.
    static void SetFactory(Factory factory);
    static int started();  // pings started since the last reset (tests)
};

// Scripted pings: each poll of isDone counts; a ping is done once pollsUntilDone polls were made
// (never when negative), answering timeMs.
class PingFake {
public:
    int pollsUntilDone = 1;
    int timeMs = 20;
    std::vector<std::string> addresses;  // every address pinged, in order
    int live = 0;                        // pings not yet destroyed
    Ping::Factory factory();
};

struct DnsResult {
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::vector<std::string> addresses;  // valid once done
    std::string error;                   // why none, once done
};

class Dns {
public:
    // Returns the addresses of a host as text, or an error text (in *error) and none.
    using Resolver = std::function<std::vector<std::string>(const std::string& host, std::string* error)>;
    static std::shared_ptr<DnsResult> ResolveAsync(const std::string& host);
    static void SetResolver(Resolver resolver);  // null: getaddrinfo again
    static bool IsNumericAddress(const std::string& text);
    static int lookups();  // lookups started since the last reset (tests)
    // Lookups whose worker has not finished yet; tests wait for 0 before stepping on.
    static int inFlight();
    static void Reset();
};

}  // namespace engine
