/*
 * Starts pings and host-name lookups, both through replaceable functions kept in function-local
 * statics. A ping is made on the calling thread and then polled through its handle. A lookup
 * copies the current resolver under a mutex, runs it on a detached thread and hands the answer
 * over in a shared result. The worker fills the result first and sets done afterwards, so readers
 * must wait for done. SetFactory also zeroes its start count, whereas SetResolver keeps the lookup
 * count and Reset clears it.
 */
#include "engine/net/Ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <thread>

namespace engine {

namespace {

class NullPing final : public PingHandle {
public:
    explicit NullPing(std::string ip) : ip_(std::move(ip)) {}
    const std::string& ip() const override { return ip_; }
    bool isDone() override { return false; }
    int time() const override { return -1; }

private:
    std::string ip_;
};

struct PingSeam {
    Ping::Factory factory;
    int started = 0;
};
PingSeam& PS() {
    static PingSeam s;
    return s;
}

struct DnsSeam {
    std::mutex mutex;
    Dns::Resolver resolver;
    int lookups = 0;
};
// Kept outside the mutex and untouched by Reset, since workers started earlier still have to count
// themselves down.
std::atomic<int> gInFlight{0};
DnsSeam& DS() {
    static DnsSeam s;
    return s;
}

std::vector<std::string> SystemResolve(const std::string& host, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may list the same address once per type, giving
    // duplicates.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    std::vector<std::string> out;
    if (rc != 0) {
        if (error) *error = gai_strerror(rc);
        return out;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        char buf[INET6_ADDRSTRLEN] = {};
        const void* src =
            a->ai_family == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
        if (::inet_ntop(a->ai_family, src, buf, sizeof buf)) out.emplace_back(buf);
    }
    ::freeaddrinfo(list);
    return out;
}

}  // namespace

std::unique_ptr<PingHandle> Ping::Start(const std::string& address) {
    // Counted before the factory runs, so a ping is counted whatever the factory returns.
    ++PS().started;
    if (PS().factory) return PS().factory(address);
    return std::make_unique<NullPing>(address);
}
void Ping::SetFactory(Factory factory) {
    PS().factory = std::move(factory);
    PS().started = 0;
}
int Ping::started() {
    return PS().started;
}

Ping::Factory PingFake::factory() {
    class FakePing final : public PingHandle {
    public:
        // Holds a reference, so the PingFake must outlive its pings. The poll count is copied
        // here, but timeMs is read when time() is called.
        FakePing(PingFake& fake, std::string ip)
            : fake_(fake), ip_(std::move(ip)), left_(fake.pollsUntilDone) {
            ++fake_.live;
        }
        ~FakePing() override { --fake_.live; }
        const std::string& ip() const override { return ip_; }
        bool isDone() override {
            if (done_) return true;
            if (left_ < 0) return false;
            // From 2, the first poll leaves 1 and answers false, the second reaches 0 and answers
            // true. A start value of 0 is done at the first poll, like 1.
            if (left_ > 0) --left_;
            done_ = left_ == 0;
            return done_;
        }
        int time() const override { return done_ ? fake_.timeMs : -1; }

    private:
        PingFake& fake_;
        std::string ip_;
        int left_;
        bool done_ = false;
    };
    return [this](const std::string& address) -> std::unique_ptr<PingHandle> {
        addresses.push_back(address);
        return std::make_unique<FakePing>(*this, address);
    };
}

std::shared_ptr<DnsResult> Dns::ResolveAsync(const std::string& host) {
    auto result = std::make_shared<DnsResult>();
    Resolver resolver;
    {
        // The copy lets the resolver run without the lock, and a later SetResolver does not change
        // this lookup.
        std::lock_guard<std::mutex> lock(DS().mutex);
        resolver = DS().resolver ? DS().resolver : Resolver(&SystemResolve);
        ++DS().lookups;
    }
    // Raised before the thread exists, so inFlight() cannot read 0 while a worker has yet to
    // start.
    gInFlight.fetch_add(1);
    // Detached: a lookup that hangs holds only this thread; the result outlives the caller.
    std::thread([result, resolver, host] {
        std::string error;
        std::vector<std::string> addresses = resolver(host, &error);
        {
            std::lock_guard<std::mutex> lock(result->mutex);
            result->addresses = std::move(addresses);
            result->error = std::move(error);
        }
        result->done.store(true);
        // Comes last, so a lookup no longer counted here has already published its result.
        gInFlight.fetch_sub(1);
    }).detach();
    return result;
}

void Dns::SetResolver(Resolver resolver) {
    std::lock_guard<std::mutex> lock(DS().mutex);
    DS().resolver = std::move(resolver);
}

bool Dns::IsNumericAddress(const std::string& text) {
    // Sized for the 16 bytes of an IPv6 address, which also holds the 4 of IPv4. "::1" passes,
    // "localhost" does not.
    unsigned char buf[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, text.c_str(), buf) == 1 || ::inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

int Dns::lookups() {
    std::lock_guard<std::mutex> lock(DS().mutex);
    return DS().lookups;
}

int Dns::inFlight() {
    return gInFlight.load();
}

void Dns::Reset() {
    std::lock_guard<std::mutex> lock(DS().mutex);
    DS().resolver = nullptr;
    DS().lookups = 0;
}

}  // namespace engine
