// GameEngineMultiDictionary<K, V>: a key to any number of values (the event pool's handlers by
// event id). All values live in one shared GameEngineLinkedList: each present key owns a contiguous
// run of its values in insertion order closed by a sentinel node holding V{}, and its range is
// (first value, sentinel). Runs lie in the order their keys arrived; a key whose last value goes is
// removed with its sentinel. Unlinked nodes go to the shared list's cache and are reused, so steady
// use allocates no list nodes; adding to a present key is one link before its sentinel.
// Callers store no V{} values: only sentinels hold it, and the walks stop before them.
// Not synchronized: one owner thread. Never trims the node cache.
#pragma once

#include <unordered_map>
#include <utility>

#include "foundation/pool/GameEngineLinkedList.h"

namespace angler {

template <class K, class V>
class GameEngineMultiDictionary {
public:
    using Range = GameEngineLinkedListRange<V>;
    using Node = LinkedListNode<V>;

    int Count() const { return static_cast<int>(m_Dictionary.size()); }
    // The key's range; an empty range (no first, no terminal) for a missing key.
    Range operator[](const K& key) const {
        auto it = m_Dictionary.find(key);
        return it == m_Dictionary.end() ? Range() : it->second;
    }
    bool Contains(const K& key) const { return m_Dictionary.find(key) != m_Dictionary.end(); }
    bool Contains(const K& key, const V& value) const {
        auto it = m_Dictionary.find(key);
        return it != m_Dictionary.end() && it->second.Contains(value);
    }
    bool TryGetValue(const K& key, Range& range) const {
        auto it = m_Dictionary.find(key);
        if (it == m_Dictionary.end()) return false;
        range = it->second;
        return true;
    }

    void Add(const K& key, V value) {
        auto it = m_Dictionary.find(key);
        if (it != m_Dictionary.end()) {
            m_LinkedList.AddBefore(it->second.Terminal(), std::move(value));
            return;
        }
        Node* first = m_LinkedList.AddLast(std::move(value));
        Node* sentinel = m_LinkedList.AddLast(V{});
        m_Dictionary.emplace(key, Range(first, sentinel));
    }

    bool Remove(const K& key, const V& value) {
        auto it = m_Dictionary.find(key);
        if (it == m_Dictionary.end()) return false;
        Node* terminal = it->second.Terminal();
        for (Node* n = it->second.First(); n != nullptr && n != terminal; n = n->Next()) {
            if (!(n->Value() == value)) continue;
            if (n == it->second.First()) {
                Node* next = n->Next();
                if (next == terminal) {
                    m_LinkedList.Remove(terminal);
                    m_Dictionary.erase(it);
                } else {
                    it->second = Range(next, terminal);
                }
            }
            m_LinkedList.Remove(n);
            return true;
        }
        return false;
    }

    bool RemoveAll(const K& key) {
        auto it = m_Dictionary.find(key);
        if (it == m_Dictionary.end()) return false;
        Range range = it->second;
        m_Dictionary.erase(it);
        Node* terminal = range.Terminal();
        for (Node* n = range.First(); n != nullptr;) {
            Node* next = n->Next();
            m_LinkedList.Remove(n);
            if (n == terminal) break;
            n = next;
        }
        return true;
    }

    void Clear() {
        m_Dictionary.clear();
        m_LinkedList.Clear();
    }

    // (key, range) pairs in the hash map's order.
    auto begin() const { return m_Dictionary.begin(); }
    auto end() const { return m_Dictionary.end(); }

    // The shared list (for tests and diagnostics: run layout, node cache).
    const GameEngineLinkedList<V>& Values() const { return m_LinkedList; }

private:
    GameEngineLinkedList<V> m_LinkedList;
    std::unordered_map<K, Range> m_Dictionary;
};

}  // namespace angler
