/*
 * Each node keeps the address of the pointer that points at it, either head_ or the previous
 * node's next_, so Remove rewrites that one pointer without walking the list.
 */
#include "base/NodeList.h"

namespace SockTools {

void CNodeList::PushFront(Node* node) {
    // Unlinking first keeps the counts right when the node is already in this or another list.
    node->Remove();
    node->list_ = this;
    node->next_ = head_;
    node->backLink_ = &head_;
    if (head_ != nullptr) {
        head_->backLink_ = &node->next_;
    }
    head_ = node;
    ++count_;
}

CNodeList::Node* CNodeList::PopFront() {
    Node* node = head_;
    if (node != nullptr) {
        node->Remove();
    }
    return node;
}

CNodeList* CNodeList::Node::Remove() {
    CNodeList* list = list_;
    if (list == nullptr) {
        return nullptr;
    }
    *backLink_ = next_;
    if (next_ != nullptr) {
        next_->backLink_ = backLink_;
    }
    next_ = nullptr;
    backLink_ = nullptr;
    list_ = nullptr;
    // The count drops on the list the node was in, not on whichever list called.
    --list->count_;
    return list;
}

}  // namespace SockTools
