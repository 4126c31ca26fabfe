// The doubly linked lists of the layer records: a list holds first, last
// and count; a node holds next and prev.
#pragma once

template <typename List, typename Node>
void List_Append(List& list, Node* node)
{
    node->next = nullptr;
    node->prev = list.last;
    if (list.last != nullptr)
        list.last->next = node;
    else
        list.first = node;
    list.last = node;
    ++list.count;
}

/// Inserts after `after`; at the front when `after` is null.
template <typename List, typename Node>
void List_InsertAfter(List& list, Node* after, Node* node)
{
    node->prev = after;
    node->next = after != nullptr ? after->next : list.first;
    if (node->next != nullptr)
        node->next->prev = node;
    else
        list.last = node;
    if (after != nullptr)
        after->next = node;
    else
        list.first = node;
    ++list.count;
}

/// Unlinks a node of this list; a node that is not in it is left alone.
template <typename List, typename Node>
void List_Unlink(List& list, Node* node)
{
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else if (list.first == node)
        list.first = node->next;
    else
        return;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        list.last = node->prev;
    node->next = node->prev = nullptr;
    --list.count;
}
