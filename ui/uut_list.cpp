// The keyed list of the page engine: a counted singly linked list of 32-byte
// nodes that never owns its data.
#include "uut.h"

#include <cstddef>

static_assert(sizeof(KeyedNode) == 32, "a keyed-list node is 32 bytes");
static_assert(offsetof(KeyedNode, next) == 16 && offsetof(KeyedNode, data) == 24);
static_assert(sizeof(KeyedList) == 16 && offsetof(KeyedList, first) == 8);

namespace {

// Whether a node answers a lookup: key 1 equal, key 2 equal or probed with the wildcard.
bool uut_NodeMatches(const KeyedNode *node, ULONGLONG key1, ULONGLONG key2)
{
    return node->key1 == key1 && (key2 == UUT_ANY_KEY2 || node->key2 == key2);
}

// The link that points at the node with insertion index i (from the front:
// count - 1 - i nodes on), or null when i is outside the list.
KeyedNode **uut_LinkAt(KeyedList *list, INT index)
{
    if (!list || index < 0 || index >= list->count)
        return nullptr;
    KeyedNode **link = &list->first;
    for (INT steps = list->count - 1 - index; steps > 0 && *link; steps--)
        link = &(*link)->next;
    return *link ? link : nullptr;
}

// A new node, or null.
KeyedNode *uut_NewNode(ULONGLONG key1, ULONGLONG key2, void *data)
{
    KeyedNode *node = static_cast<KeyedNode *>(GlobalAlloc(GPTR, sizeof(KeyedNode)));
    if (node) {
        node->key1 = key1;
        node->key2 = key2;
        node->data = data;
    }
    return node;
}

// Unlinks and frees the node a link points at.
void uut_Unlink(KeyedList *list, KeyedNode **link)
{
    KeyedNode *node = *link;
    *link = node->next;
    GlobalFree(node);
    list->count--;
}

} // namespace

// A new, empty head.
KeyedList *uut_NewKeyedList()
{
    return static_cast<KeyedList *>(GlobalAlloc(GPTR, sizeof(KeyedList)));
}

// Pushes a node in front.
INT uut_KeyedListPush(KeyedList *list, ULONGLONG key1, ULONGLONG key2, void *data)
{
    if (!list || !data)
        return 0;
    KeyedNode *node = uut_NewNode(key1, key2, data);
    if (!node)
        return 0;
    node->next = list->first;
    list->first = node;
    list->count++;
    return 1;
}

// The first match from the front.
void *uut_KeyedListFind(const KeyedList *list, ULONGLONG key1, ULONGLONG key2)
{
    if (!list)
        return nullptr;
    for (const KeyedNode *node = list->first; node; node = node->next)
        if (uut_NodeMatches(node, key1, key2))
            return node->data;
    return nullptr;
}

// Drops the first match from the front.
INT uut_KeyedListRemove(KeyedList *list, ULONGLONG key1, ULONGLONG key2)
{
    if (!list)
        return 0;
    for (KeyedNode **link = &list->first; *link; link = &(*link)->next)
        if (uut_NodeMatches(*link, key1, key2)) {
            uut_Unlink(list, link);
            return 1;
        }
    return 0;
}

// The count.
INT uut_KeyedListCount(const KeyedList *list)
{
    return list ? list->count : -1;
}

// The front node's data.
void *uut_KeyedListFirst(const KeyedList *list, KeyedNode **next)
{
    if (next)
        *next = nullptr;
    if (!list || !list->first)
        return nullptr;
    return uut_KeyedListNext(list->first, next);
}

// A node's data and its follower.
void *uut_KeyedListNext(const KeyedNode *node, KeyedNode **next)
{
    if (next)
        *next = node ? node->next : nullptr;
    return node ? node->data : nullptr;
}

// The data by insertion index.
void *uut_KeyedListGetAt(const KeyedList *list, INT index)
{
    KeyedNode **link = uut_LinkAt(const_cast<KeyedList *>(list), index);
    return link ? (*link)->data : nullptr;
}

// Drops a node by insertion index.
INT uut_KeyedListRemoveAt(KeyedList *list, INT index)
{
    KeyedNode **link = uut_LinkAt(list, index);
    if (!link)
        return 0;
    uut_Unlink(list, link);
    return 1;
}

// The new node goes behind the node that now has index i: that node moves up
// to i + 1, nearer the front, and the new one takes i.
INT uut_KeyedListInsertAt(KeyedList *list, INT index, ULONGLONG key1, ULONGLONG key2, void *data)
{
    if (!data)
        return 0;
    KeyedNode **link = uut_LinkAt(list, index);
    if (!link)
        return 0;
    KeyedNode *node = uut_NewNode(key1, key2, data);
    if (!node)
        return 0;
    node->next = (*link)->next;
    (*link)->next = node;
    list->count++;
    return 1;
}

// Frees the nodes and the head.
void uut_KeyedListFree(KeyedList **list)
{
    if (!list || !*list)
        return;
    KeyedNode *node = (*list)->first;
    while (node) {
        KeyedNode *next = node->next;
        GlobalFree(node);
        node = next;
    }
    GlobalFree(*list);
    *list = nullptr;
}
