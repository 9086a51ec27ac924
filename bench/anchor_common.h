/* What the floor programs share: a growing array, the security preference's entering cost, and
   a binary heap of (distance, vertex) entries. */
#pragma once

#include <sqlite3.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    uint64_t key;
    uint32_t vertex;
} Entry;

static void* grow(void* p, size_t* capacity, size_t size)
{
    *capacity = *capacity ? *capacity * 2 : 1024;
    void* q = realloc(p, *capacity * size);
    if (!q) {
        fputs("out of memory\n", stderr);
        exit(1);
    }
    return q;
}

/* The preference named on the command line (absent: shortest) as security_cost takes it. */
static int preference_of(const char* name)
{
    if (!name)
        return 0;
    return strcmp(name, "high") == 0 ? 1 : strcmp(name, "low") == 0 ? 2 : 0;
}

/* map.db read-only, or the program ends saying it cannot. */
static sqlite3* open_map(const char* path)
{
    sqlite3* db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "cannot open %s\n", path);
        exit(1);
    }
    return db;
}

/* The entering cost of a system of that security: 0 shortest, 1 prefer high, 2 prefer low. */
static int security_cost(double security, int preference)
{
    const long double tenfold = (long double)security * 10.0L;
    if (preference == 1)
        return tenfold <= 4.5L ? 5 : 1;
    if (preference == 2)
        return tenfold >= 5.5L ? 5 : 1;
    return 1;
}

static void push(Entry* heap, size_t* n, Entry e)
{
    size_t i = ++*n;
    while (i > 1 && heap[i / 2].key > e.key) {
        heap[i] = heap[i / 2];
        i /= 2;
    }
    heap[i] = e;
}

static Entry pop(Entry* heap, size_t* n)
{
    const Entry top = heap[1];
    const Entry last = heap[(*n)--];
    size_t i = 1;
    for (;;) {
        size_t c = 2 * i;
        if (c > *n)
            break;
        if (c + 1 <= *n && heap[c + 1].key < heap[c].key)
            ++c;
        if (heap[c].key >= last.key)
            break;
        heap[i] = heap[c];
        i = c;
    }
    heap[i] = last;
    return top;
}
