// GameEngineLinkedList<T>: a doubly linked list that keeps the nodes it unlinks in a cache and hands
// them out again, oldest first, for later insertions by value, so steady adding and removing stops
// allocating nodes (the task pool's queues, the event pool's handlers and the download counter's
// samples live on it). GameEngineLinkedListRange<T>: a view of the run of nodes from a first node up
// to, not including, a terminal node, as the multi-dictionary stores per key.
//
// Ownership: the list owns every node that is linked into it or waits in its cache; a node made by
// the caller (LinkedListNode<T>::Make) is handed over with the node forms of AddFirst/AddLast/
// AddBefore/AddAfter. Removing a node caches it: its value is reset to T{} and the pointer stays
// valid until ClearCachedNodes or the list's end, but it is no longer the caller's to use.
// Errors: an empty RemoveFirst/RemoveLast and any node of another list raise std::logic_error (the
// list stays as it was); a missing node for a link raises std::invalid_argument.
// Not synchronized: one owner thread. Does not trim its cache on its own (ClearCachedNodes does).
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>

namespace angler {

template <class T>
class GameEngineLinkedList;

template <class T>
class LinkedListNode {
public:
    explicit LinkedListNode(T value) : value_(std::move(value)) {}
    LinkedListNode(const LinkedListNode&) = delete;
    LinkedListNode& operator=(const LinkedListNode&) = delete;

    // A node for the node forms of the Add operations (the list takes it over).
    static std::unique_ptr<LinkedListNode> Make(T value) { return std::make_unique<LinkedListNode>(std::move(value)); }

    T& Value() { return value_; }
    const T& Value() const { return value_; }
    void SetValue(T value) { value_ = std::move(value); }
    LinkedListNode* Next() const { return next_; }
    LinkedListNode* Previous() const { return prev_; }
    // The list the node is linked into (none while cached or not yet linked).
    const GameEngineLinkedList<T>* List() const { return list_; }

private:
    friend class GameEngineLinkedList<T>;
    T value_;
    LinkedListNode* prev_ = nullptr;
    LinkedListNode* next_ = nullptr;
    GameEngineLinkedList<T>* list_ = nullptr;
};

template <class T>
class GameEngineLinkedList {
public:
    using Node = LinkedListNode<T>;

    GameEngineLinkedList() = default;
    GameEngineLinkedList(const GameEngineLinkedList&) = delete;
    GameEngineLinkedList& operator=(const GameEngineLinkedList&) = delete;
    ~GameEngineLinkedList() {
        for (Node* n = first_; n != nullptr;) {
            Node* next = n->next_;
            delete n;
            n = next;
        }
        ClearCachedNodes();
    }

    int Count() const { return count_; }
    int CachedNodeCount() const { return cachedCount_; }
    // Nodes this list has created for insertions by value (the cache missed); for tests and benches.
    long long CreatedNodeCount() const { return created_; }
    Node* First() const { return first_; }
    Node* Last() const { return last_; }
    bool IsReadOnly() const { return false; }
    bool IsSynchronized() const { return false; }
    const void* SyncRoot() const { return this; }

    Node* AddFirst(T value) { return LinkNew(std::move(value), nullptr, first_); }
    Node* AddLast(T value) { return LinkNew(std::move(value), last_, nullptr); }
    Node* AddBefore(Node* node, T value) {
        Node* n = TakeNode(std::move(value));
        if (!Owns(node)) Drop(n, node);
        Link(n, node->prev_, node);
        return n;
    }
    Node* AddAfter(Node* node, T value) {
        Node* n = TakeNode(std::move(value));
        if (!Owns(node)) Drop(n, node);
        Link(n, node, node->next_);
        return n;
    }
    void AddFirst(std::unique_ptr<Node> node) { Link(Adopt(std::move(node)), nullptr, first_); }
    void AddLast(std::unique_ptr<Node> node) { Link(Adopt(std::move(node)), last_, nullptr); }
    void AddBefore(Node* node, std::unique_ptr<Node> newNode) {
        RequireOwned(node);
        Link(Adopt(std::move(newNode)), node->prev_, node);
    }
    void AddAfter(Node* node, std::unique_ptr<Node> newNode) {
        RequireOwned(node);
        Link(Adopt(std::move(newNode)), node, node->next_);
    }
    void Add(T value) { AddLast(std::move(value)); }

    bool Contains(const T& value) const { return Find(value) != nullptr; }
    Node* Find(const T& value) const {
        for (Node* n = first_; n != nullptr; n = n->next_)
            if (n->value_ == value) return n;
        return nullptr;
    }
    Node* FindLast(const T& value) const {
        for (Node* n = last_; n != nullptr; n = n->prev_)
            if (n->value_ == value) return n;
        return nullptr;
    }

    bool Remove(const T& value) {
        Node* n = Find(value);
        if (n == nullptr) return false;
        Unlink(n);
        Cache(n);
        return true;
    }
    void Remove(Node* node) {
        if (node == nullptr) return;
        RequireOwned(node);
        Unlink(node);
        Cache(node);
    }
    void RemoveFirst() {
        if (first_ == nullptr) throw std::logic_error("The LinkedList is empty.");
        Remove(first_);
    }
    void RemoveLast() {
        if (last_ == nullptr) throw std::logic_error("The LinkedList is empty.");
        Remove(last_);
    }
    void Clear() {
        for (Node* n = first_; n != nullptr;) {
            Node* next = n->next_;
            Cache(n);
            n = next;
        }
        first_ = last_ = nullptr;
        count_ = 0;
    }
    void ClearCachedNodes() {
        for (Node* n = cacheHead_; n != nullptr;) {
            Node* next = n->next_;
            delete n;
            n = next;
        }
        cacheHead_ = cacheTail_ = nullptr;
        cachedCount_ = 0;
    }

    void CopyTo(std::span<T> array, std::size_t index) const {
        if (index > array.size() || array.size() - index < static_cast<std::size_t>(count_))
            throw std::invalid_argument("Destination array is not long enough.");
        for (Node* n = first_; n != nullptr; n = n->next_) array[index++] = n->value_;
    }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;
        Iterator() = default;
        explicit Iterator(Node* n) : n_(n) {}
        T& operator*() const { return n_->Value(); }
        T* operator->() const { return &n_->Value(); }
        Iterator& operator++() {
            n_ = n_->Next();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            n_ = n_->Next();
            return old;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Node* n_ = nullptr;
    };
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(); }

private:
    bool Owns(const Node* node) const { return node != nullptr && node->list_ == this; }
    void RequireOwned(const Node* node) const {
        if (node == nullptr) throw std::invalid_argument("Value cannot be null. (Parameter 'node')");
        if (node->list_ != this)
            throw std::logic_error("The LinkedList node does not belong to current LinkedList.");
    }
    // A node taken for a link that cannot happen is dropped, not cached again.
    [[noreturn]] void Drop(Node* taken, const Node* node) {
        delete taken;
        RequireOwned(node);
        throw std::logic_error("The LinkedList node does not belong to current LinkedList.");
    }
    Node* Adopt(std::unique_ptr<Node> node) {
        if (!node) throw std::invalid_argument("Value cannot be null. (Parameter 'node')");
        if (node->list_ != nullptr)
            throw std::logic_error("The LinkedList node already belongs to a LinkedList.");
        return node.release();
    }
    Node* TakeNode(T value) {
        if (cacheHead_ == nullptr) {
            ++created_;
            return new Node(std::move(value));
        }
        Node* n = cacheHead_;
        cacheHead_ = n->next_;
        if (cacheHead_ == nullptr) cacheTail_ = nullptr;
        --cachedCount_;
        n->next_ = nullptr;
        n->value_ = std::move(value);
        return n;
    }
    Node* LinkNew(T value, Node* prev, Node* next) {
        Node* n = TakeNode(std::move(value));
        Link(n, prev, next);
        return n;
    }
    void Link(Node* n, Node* prev, Node* next) {
        n->prev_ = prev;
        n->next_ = next;
        n->list_ = this;
        (prev ? prev->next_ : first_) = n;
        (next ? next->prev_ : last_) = n;
        ++count_;
    }
    void Unlink(Node* n) {
        (n->prev_ ? n->prev_->next_ : first_) = n->next_;
        (n->next_ ? n->next_->prev_ : last_) = n->prev_;
        n->prev_ = n->next_ = nullptr;
        n->list_ = nullptr;
        --count_;
    }
    void Cache(Node* n) {
        n->value_ = T{};
        n->prev_ = n->next_ = nullptr;
        n->list_ = nullptr;
        // The cache is a queue threaded through the nodes' own links: caching allocates nothing.
        (cacheTail_ ? cacheTail_->next_ : cacheHead_) = n;
        cacheTail_ = n;
        ++cachedCount_;
    }

    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int count_ = 0;
    long long created_ = 0;
    Node* cacheHead_ = nullptr;  // oldest cached node, taken first
    Node* cacheTail_ = nullptr;
    int cachedCount_ = 0;
};

template <class T>
class GameEngineLinkedListRange {
public:
    using Node = LinkedListNode<T>;

    GameEngineLinkedListRange() = default;
    // Stored as given, unexamined.
    GameEngineLinkedListRange(Node* first, Node* terminal) : m_First(first), m_Terminal(terminal) {}

    bool IsValid() const { return m_First != nullptr && m_Terminal != nullptr && m_First != m_Terminal; }
    Node* First() const { return m_First; }
    Node* Terminal() const { return m_Terminal; }
    int Count() const {
        if (!IsValid()) return 0;
        int count = 0;
        for (Node* n = m_First; n != nullptr && n != m_Terminal; n = n->Next()) ++count;
        return count;
    }
    bool Contains(const T& value) const {
        for (Node* n = m_First; n != nullptr && n != m_Terminal; n = n->Next())
            if (n->Value() == value) return true;
        return false;
    }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;
        Iterator() = default;
        Iterator(Node* n, Node* terminal) : n_(n == terminal ? nullptr : n), terminal_(terminal) {}
        T& operator*() const { return n_->Value(); }
        T* operator->() const { return &n_->Value(); }
        Iterator& operator++() {
            n_ = n_->Next();
            if (n_ == terminal_) n_ = nullptr;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& o) const { return n_ == o.n_; }

    private:
        Node* n_ = nullptr;
        Node* terminal_ = nullptr;
    };
    Iterator begin() const { return Iterator(m_First, m_Terminal); }
    Iterator end() const { return Iterator(); }

private:
    Node* m_First = nullptr;
    Node* m_Terminal = nullptr;
};

}  // namespace angler
