#pragma once

namespace SockTools {

// Intrusive singly linked list with back links, so that a node removes itself in constant time.
// No lock of its own: its users guard it. Nodes are not owned by the list.
class CNodeList {
public:
    class Node {
    public:
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        virtual ~Node() { Remove(); }

        // Unlinks the node from its list; nothing for a node in no list. Returns the list it was
        // in.
        CNodeList* Remove();
        Node* GetNext() const { return next_; }
        CNodeList* GetList() const { return list_; }

    private:
        friend class CNodeList;
        Node* next_ = nullptr;
        Node** backLink_ = nullptr;  // the pointer that points at this node
        CNodeList* list_ = nullptr;
    };

    CNodeList() = default;
    CNodeList(const CNodeList&) = delete;
    CNodeList& operator=(const CNodeList&) = delete;

    void PushFront(Node* node);
    Node* PopFront();
    bool IsEmpty() const { return count_ == 0; }
    int GetCount() const { return count_; }
    Node* GetHead() const { return head_; }

private:
    Node* head_ = nullptr;
    int count_ = 0;
};

}  // namespace SockTools
