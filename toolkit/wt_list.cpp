// Linked lists: singly linked lists of item pointers with a cursor. Headers
// and nodes are taken from tracked memory in its name mode (counted in the
// byte total, not recorded), so tracked memory can itself rest on lists.
#include "toolkit/wt_list.h"

#include "toolkit/wt_error.h"
#include "toolkit/wt_mem.h"

namespace {

// Indexed by the code given to report: 0 when a header or node cannot be allocated, 2 when
// wt_list_remove finds no match, 3 when a list argument is null.
const char* const messages[] = {
    "Could not malloc list",
    "Could not free list",
    "Could not remove from list",
    "Passed NULL list pointer to list function",
};

// Stays -1 until wt_list_init registers the module; until then report does nothing, so failing
// list calls return their failure value without any message.
int module_id = -1;
const int* alerts = nullptr;
int lists = 0;

void report(int code) {
    if (module_id >= 0) wt_error_report(module_id, code, alerts);
}

// Setting wt_mem_name_mode to the byte size makes wt_mem_alloc skip the block record but still add
// the size to the byte total. It is reset to 0 at once so the next ordinary allocation is recorded
// again.
void* internal_alloc(size_t size) {
    wt_mem_name_mode = static_cast<int>(size);
    void* p = wt_mem_alloc(size);
    wt_mem_name_mode = 0;
    return p;
}

// The size given here must match the one given to internal_alloc, because wt_mem_free in name mode
// subtracts exactly wt_mem_name_mode. For example, a node adds sizeof(WT_LIST_NODE) when created
// and takes the same amount away when freed.
void internal_free(void* p, size_t size) {
    wt_mem_name_mode = static_cast<int>(size);
    wt_mem_free(p);
    wt_mem_name_mode = 0;
}

// New nodes start with owns_item 0, so wt_list_clear does not free their items until
// wt_list_set_owned changes the flag.
WT_LIST_NODE* new_node(void* item, WT_LIST_NODE* next) {
    auto* node = static_cast<WT_LIST_NODE*>(internal_alloc(sizeof(WT_LIST_NODE)));
    if (!node) {
        report(0);
        return nullptr;
    }
    node->owns_item = 0;
    node->item = item;
    node->next = next;
    return node;
}

void free_node(WT_LIST_NODE* node) {
    internal_free(node, sizeof(WT_LIST_NODE));
}

} // namespace

int wt_list_init(const int* alerts_switch) {
    alerts = alerts_switch;
    module_id = wt_error_register("Linked List", messages);
    lists = 0;
    wt_mem_name_mode = 0;
    return 1;
}

void wt_list_deinit() {}

int wt_list_lists() {
    return lists;
}

// *out is written before the null check, so on an allocation failure the caller's pointer is set
// to null rather than left unchanged.
int wt_list_create(WT_LIST** out) {
    if (!out) {
        report(3);
        return 0;
    }
    auto* list = static_cast<WT_LIST*>(internal_alloc(sizeof(WT_LIST)));
    *out = list;
    if (!list) {
        report(0);
        return 0;
    }
    list->head = nullptr;
    list->count = 0;
    list->cursor = nullptr;
    ++lists;
    return 1;
}

int wt_list_destroy(WT_LIST* list) {
    if (!list) {
        report(3);
        return 0;
    }
    wt_list_clear(list);
    internal_free(list, sizeof(WT_LIST));
    --lists;
    return 1;
}

// Append walks from the head to the last node, so each call costs time in proportion to the list
// length; wt_list_copy and wt_list_reverse append once per item.
int wt_list_append(WT_LIST* list, void* item) {
    if (!list) {
        report(3);
        return 0;
    }
    WT_LIST_NODE* node = new_node(item, nullptr);
    if (!node) return 0;
    if (!list->head) {
        list->head = node;
    } else {
        WT_LIST_NODE* last = list->head;
        while (last->next)
            last = last->next;
        last->next = node;
    }
    ++list->count;
    return 1;
}

int wt_list_push_front(WT_LIST* list, void* item) {
    if (!list) {
        report(3);
        return 0;
    }
    WT_LIST_NODE* node = new_node(item, list->head);
    if (!node) return 0;
    list->head = node;
    ++list->count;
    return 1;
}

namespace {

// Unlinks `node` (whose predecessor is `prev`, null for the head) and frees it.
void unlink(WT_LIST* list, WT_LIST_NODE* prev, WT_LIST_NODE* node) {
    // If the cursor sits on the removed node it moves to that node's successor, so an iteration in
    // progress goes on and never reaches freed memory.
    if (prev)
        prev->next = node->next;
    else
        list->head = node->next;
    if (list->cursor == node) list->cursor = node->next;
    --list->count;
    free_node(node);
}

} // namespace

// Items are compared by pointer, and only the first node that matches is unlinked, so duplicate
// items stay in the list. The item itself is never freed here, even when the node owns it.
int wt_list_remove(WT_LIST* list, void* item) {
    if (!list) {
        report(3);
        return 0;
    }
    WT_LIST_NODE* prev = nullptr;
    for (WT_LIST_NODE* node = list->head; node; prev = node, node = node->next) {
        if (node->item == item) {
            unlink(list, prev, node);
            return 1;
        }
    }
    report(2);
    return 0;
}

// Null comes back for a null list, for an empty list, and for a stored null item alike; check
// wt_list_count to tell these apart.
void* wt_list_pop_front(WT_LIST* list) {
    if (!list) {
        report(3);
        return nullptr;
    }
    if (!list->head) return nullptr;
    void* item = list->head->item;
    unlink(list, nullptr, list->head);
    return item;
}

// A singly linked list has to walk to the end to find the predecessor that unlink needs.
void* wt_list_pop_last(WT_LIST* list) {
    if (!list) {
        report(3);
        return nullptr;
    }
    if (!list->head) return nullptr;
    WT_LIST_NODE* prev = nullptr;
    WT_LIST_NODE* node = list->head;
    while (node->next) {
        prev = node;
        node = node->next;
    }
    void* item = node->item;
    unlink(list, prev, node);
    return item;
}

void* wt_list_first(WT_LIST* list) {
    if (!list) {
        report(3);
        return nullptr;
    }
    return list->head ? list->head->item : nullptr;
}

void* wt_list_last(WT_LIST* list) {
    if (!list) {
        report(3);
        return nullptr;
    }
    WT_LIST_NODE* node = list->head;
    if (!node) return nullptr;
    while (node->next)
        node = node->next;
    return node->item;
}

int wt_list_count(WT_LIST* list) {
    if (!list) {
        report(3);
        return -1;
    }
    return list->count;
}

// Owned items go to wt_mem_free, so an item marked as owned must have come from tracked memory.
int wt_list_clear(WT_LIST* list) {
    if (!list) {
        report(3);
        return 0;
    }
    WT_LIST_NODE* node = list->head;
    while (node) {
        WT_LIST_NODE* next = node->next;
        if (node->owns_item && node->item) wt_mem_free(node->item);
        if (list->cursor == node) list->cursor = next;
        free_node(node);
        node = next;
    }
    list->head = nullptr;
    list->count = 0;
    // The cursor is not moved back to the head: it ends the iteration (it never
    // points at a freed node); callers rewind before iterating again.
    list->cursor = nullptr;
    return 1;
}

// The destination is cleared first, which frees the items it owns. The copied nodes start unowned,
// so both lists share the item pointers and only the source can free them. If an append fails, the
// destination keeps the items copied so far.
int wt_list_copy(WT_LIST* source, WT_LIST* destination) {
    if (!source || !destination) {
        report(3);
        return 0;
    }
    if (source == destination) return 1;
    wt_list_clear(destination);
    for (WT_LIST_NODE* node = source->head; node; node = node->next)
        if (!wt_list_append(destination, node->item)) return 0;
    return 1;
}

// Popping from the end and appending to temp builds the reversed order: for [a,b,c], temp becomes
// [c,b,a], which is then copied back. Ownership flags are not carried over, because copied nodes
// start at 0.
int wt_list_reverse(WT_LIST* list) {
    if (!list) {
        report(3);
        return 0;
    }
    WT_LIST* temp = nullptr;
    if (!wt_list_create(&temp)) return 0;
    while (list->head) {
        void* item = wt_list_pop_last(list);
        if (!wt_list_append(temp, item)) {
            // Put everything back in the original order rather than lose items.
            wt_list_push_front(list, item);
            while (temp->head)
                wt_list_append(list, wt_list_pop_front(temp));
            wt_list_destroy(temp);
            return 0;
        }
    }
    int ok = wt_list_copy(temp, list);
    wt_list_destroy(temp);
    return ok;
}

// The flag applies only to nodes that exist now; nodes added later start unowned.
int wt_list_set_owned(WT_LIST* list, int flag) {
    if (!list) {
        report(3);
        return 0;
    }
    for (WT_LIST_NODE* node = list->head; node; node = node->next)
        node->owns_item = flag;
    return 1;
}

// This call and the two after it do not check for a null list, so the caller must pass a valid
// one.
void wt_list_rewind(WT_LIST* list) {
    list->cursor = list->head;
}

int wt_list_has_next(WT_LIST* list) {
    return list->cursor != nullptr;
}

// A stored null item returns null just as the end of the list does; use wt_list_has_next to tell
// them apart.
void* wt_list_next(WT_LIST* list) {
    WT_LIST_NODE* node = list->cursor;
    if (!node) return nullptr;
    list->cursor = node->next;
    return node->item;
}
