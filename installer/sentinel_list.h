#pragma once

// A doubly linked list that opens with a head sentinel and owns its nodes,
// new nodes at the tail: the installer's lists of archive entries and of
// package targets.

#include <memory>

namespace installer {

// Node needs `std::unique_ptr<Node> next` and `Node* prev`.
template <class Node>
class SentinelList {
public:
    SentinelList() = default;
    ~SentinelList() { Clear(); }
    SentinelList(const SentinelList&) = delete;
    SentinelList& operator=(const SentinelList&) = delete;

    Node& head() { return head_; }
    const Node& head() const { return head_; }
    Node* first() const { return head_.next.get(); }
    Node& last() { return *last_; }
    bool empty() const { return !head_.next; }

    // Links `node` in at the tail.
    Node& Append(std::unique_ptr<Node> node) {
        node->prev = last_;
        last_->next = std::move(node);
        last_ = last_->next.get();
        return *last_;
    }

    // Moves every node of `other` to the tail of this list.
    void AppendAll(SentinelList& other) {
        if (other.empty()) return;
        Node* tail = other.last_;
        other.head_.next->prev = last_;
        last_->next = std::move(other.head_.next);
        last_ = tail;
        other.last_ = &other.head_;
    }

    // Frees every node from the last one back to the sentinel, which stays.
    // One node at a time, so that a long list cannot exhaust the stack.
    void Clear() {
        while (last_ != &head_) {
            Node* before = last_->prev;
            before->next.reset();
            last_ = before;
        }
    }

    template <class Value>
    class Iterator {
    public:
        explicit Iterator(Value* node) : node_(node) {}
        Value& operator*() const { return *node_; }
        Value* operator->() const { return node_; }
        Iterator& operator++() {
            node_ = node_->next.get();
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Value* node_;
    };

    // The real nodes, without the sentinel.
    Iterator<Node> begin() { return Iterator<Node>(first()); }
    Iterator<Node> end() { return Iterator<Node>(nullptr); }
    Iterator<const Node> begin() const { return Iterator<const Node>(first()); }
    Iterator<const Node> end() const { return Iterator<const Node>(nullptr); }

private:
    Node head_{};
    Node* last_ = &head_;
};

}  // namespace installer
