// Dependence table reader, writer, merge and cycle checks (see AssetBundleDependence.h).
#include "resources/AssetBundleDependence.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <unordered_set>

#include "engine/core/Debug.h"
#include "foundation/binary/BinaryErrors.h"
#include "foundation/log/Log.h"

namespace angler {

// Keeps a table of bundle names and the bundles each one depends on, with binary reading and
// writing, merging and two cycle searches. The rows live in dict_, while order_ holds the same
// names in the order they were added and decides the order of writing, merging and walking. A name
// must therefore be put into both or neither. Code that adds rows calls Touch afterwards.
uint64_t AssetBundleDependence::NextGeneration() {
    // Counting starts from 1, so 0 is never handed out, and the atomic keeps two threads from
    // getting the same number.
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// Bytes that follow the last row are ignored.
std::shared_ptr<AssetBundleDependence> AssetBundleDependence::Read(std::span<const uint8_t> plaintext) {
    BinaryReader reader(plaintext);
    return Read(reader);
}

// Gives a complete table or null: an exception is logged and the rows read so far are dropped. A
// row count of zero or less gives an empty table.
std::shared_ptr<AssetBundleDependence> AssetBundleDependence::Read(BinaryReader& reader) {
    try {
        auto table = std::make_shared<AssetBundleDependence>();
        // The count is checked before any row is read. With 14 bytes left, 14 / 5 allows two rows,
        // so a count of 3 is refused.
        const int32_t count = reader.ReadInt32();
        // A row is at least a one-byte name and a 4-byte count.
        if (count > 0 && static_cast<size_t>(count) > reader.Remaining() / 5)
            throw IOError("AssetBundleDependence: row count " + std::to_string(count) +
                          " exceeds the data that remains");
        for (int32_t i = 0; i < count; ++i) {
            std::string name = reader.ReadString();
            const int32_t n = reader.ReadInt32();
            if (n < 0) throw IOError("AssetBundleDependence: negative dependency count for " + name);
            // Each name takes at least one byte, so a larger count can't be true.
            if (static_cast<size_t>(n) > reader.Remaining())
                throw IOError("AssetBundleDependence: dependency count of " + name + " exceeds the data that remains");
            std::vector<std::string> names;
            for (int32_t k = 0; k < n; ++k) names.push_back(reader.ReadString());
            // Checked before either container changes, so that they stay in step.
            if (table->dict_.count(name)) throw IOError("AssetBundleDependence: " + name + " occurs twice");
            // The copy has to come first, since the next line moves the name away.
            table->order_.push_back(name);
            table->dict_.emplace(std::move(name), std::move(names));
        }
        table->Touch();
        return table;
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
        return nullptr;
    }
}

// Null means that the bundle has no row, whereas a bundle without dependencies gives an empty
// list.
const std::vector<std::string>* AssetBundleDependence::GetDepends(const std::string& bundleName) const {
    auto it = dict_.find(bundleName);
    return it == dict_.end() ? nullptr : &it->second;
}

const std::vector<std::string>* AssetBundleDependence::GetDepends(const AssetEntity* entity) const {
    return entity ? GetDepends(entity->AssetBundleName) : nullptr;
}

// The first entry wins: for a known name the new list is dropped, not merged.
bool AssetBundleDependence::AddDepends(const std::string& bundleName, std::vector<std::string> names) {
    if (dict_.count(bundleName)) {
        Log::Warn("AssetBundleDependence:AddDepends has exists " + bundleName);
        return false;
    }
    order_.push_back(bundleName);
    dict_.emplace(bundleName, std::move(names));
    Touch();
    return true;
}

// Rows already here win over those of the other table, and new ones are appended in its order. A
// merge that adds nothing never calls Touch.
void AssetBundleDependence::MergeFrom(const AssetBundleDependence* other) {
    if (!other) {
        Log::Warn("AssetBundleDependence:can't merge from others");
        return;
    }
    for (const auto& key : other->order_) {
        if (dict_.count(key)) {
            Log::Warn("AssetBundleDependence:other.BunldeDepends has same key:" + key);
            continue;
        }
        order_.push_back(key);
        dict_.emplace(key, other->dict_.at(key));
        Touch();
    }
}

// Mirrors the layout that Read expects: row count, then name, dependency count and dependency
// names for each row.
void AssetBundleDependence::Write(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<int32_t>(order_.size()));
    for (const auto& key : order_) {
        const auto& deps = dict_.at(key);
        writer.WriteString(key);
        writer.WriteInt32(static_cast<int32_t>(deps.size()));
        for (const auto& d : deps) writer.WriteString(d);
    }
}

std::vector<uint8_t> AssetBundleDependence::ToBytes() const {
    BinaryWriter w;
    Write(w);
    return w.Take();
}

// Returns pairs of a bundle on the path and the one that leads back to it. If A lists B, B lists C
// and C lists A, the three starts give (A, C), (B, A) and (C, B).
std::vector<std::pair<std::string, std::string>> AssetBundleDependence::CheckEndlessLoop() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> path;
    // Depth-first along each path; a walk meets each bundle at most once per path, so it ends.
    std::function<void(const std::string&)> walk = [&](const std::string& b) {
        path.push_back(b);
        if (const auto* deps = GetDepends(b)) {
            for (const auto& d : *deps) {
                // The first name of the path that b lists closes a cycle.
                auto onPath = std::find(path.begin(), path.end(), d);
                if (onPath != path.end()) {
                    std::pair<std::string, std::string> pr{d, b};
                    // Walks from different starts meet the same closing link again, so it is
                    // recorded once.
                    if (std::find(pairs.begin(), pairs.end(), pr) == pairs.end()) pairs.push_back(pr);
                    continue;
                }
                walk(d);
            }
        }
        path.pop_back();
    };
    for (const auto& b : order_) walk(b);
    // One line per pair, grouped by p in the order the p were first recorded.
    std::vector<std::string> firsts;
    for (const auto& pr : pairs) {
        if (std::find(firsts.begin(), firsts.end(), pr.first) == firsts.end()) firsts.push_back(pr.first);
    }
    std::vector<std::pair<std::string, std::string>> grouped;
    for (const auto& p : firsts) {
        for (const auto& pr : pairs) {
            if (pr.first == p) grouped.push_back(pr);
        }
    }
    for (const auto& pr : grouped) Log::Error("circular reference    " + pr.first + "----" + pr.second);
    return grouped;
}

// Returns the first cycle reached from the bundle, with its first name repeated at the end, or an
// empty list.
std::vector<std::string> AssetBundleDependence::FindCycle(const std::string& bundleName) const {
    std::vector<std::string> path;
    std::unordered_set<std::string> done;  // bundles whose subtrees hold no cycle
    std::vector<std::string> found;
    std::function<bool(const std::string&)> walk = [&](const std::string& b) {
        if (done.count(b)) return false;
        path.push_back(b);
        if (const auto* deps = GetDepends(b)) {
            for (const auto& d : *deps) {
                auto onPath = std::find(path.begin(), path.end(), d);
                if (onPath != path.end()) {
                    // Drops the lead-in: if A lists B, B lists C and C lists B, a search from A
                    // gives B, C, B.
                    found.assign(onPath, path.end());
                    found.push_back(d);
                    return true;
                }
                if (walk(d)) return true;
            }
        }
        path.pop_back();
        // Marked only after all dependencies came back without a cycle, so shared bundles are
        // expanded once.
        done.insert(b);
        return false;
    };
    walk(bundleName);
    return found;
}

}  // namespace angler
