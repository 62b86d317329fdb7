// Linked lists: a singly linked list of untyped item pointers with a
// built-in iteration cursor. Headers and nodes live in tracked memory.
#pragma once

struct WT_LIST_NODE {
    int owns_item; // when non-zero, clearing the list frees the item (tracked memory)
    void* item;
    WT_LIST_NODE* next;
};

struct WT_LIST {
    WT_LIST_NODE* head;
    int count;
    WT_LIST_NODE* cursor; // the node wt_list_next returns next; null when done
};

int wt_list_init(const int* alerts);
void wt_list_deinit();
int wt_list_create(WT_LIST** out);
int wt_list_destroy(WT_LIST* list);
// Adding returns 1, or 0 (code 0 reported) when the node cannot be allocated.
int wt_list_append(WT_LIST* list, void* item);
int wt_list_push_front(WT_LIST* list, void* item);
int wt_list_remove(WT_LIST* list, void* item);
void* wt_list_pop_front(WT_LIST* list);
void* wt_list_pop_last(WT_LIST* list);
void* wt_list_first(WT_LIST* list);
void* wt_list_last(WT_LIST* list);
int wt_list_count(WT_LIST* list);
int wt_list_clear(WT_LIST* list);
int wt_list_copy(WT_LIST* source, WT_LIST* destination);
int wt_list_reverse(WT_LIST* list);
int wt_list_set_owned(WT_LIST* list, int flag);
void wt_list_rewind(WT_LIST* list);
int wt_list_has_next(WT_LIST* list);
void* wt_list_next(WT_LIST* list);
// Lists that exist (created minus destroyed).
int wt_list_lists();
