/* The floor the route command is measured against: the same tables read with the SQLite C API
   into flat arrays, the graph built as offsets and targets, one cheapest-path search with the
   security preference's entering costs, and the route printed with security and region.
   Usage: anchor_route MAP.DB FROM TO [shortest|high|low] */
#include "anchor_common.h"

#include <sqlite3.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    int32_t id;
    int32_t region;
    double security;
    char* name;
} System;

typedef struct {
    int32_t id;
    char* name;
} Region;

/* Copies the column text into owned memory, because SQLite's text pointer stays valid only until
   the statement steps again or is finalized. A NULL column becomes an empty string. */
static char* copy(const unsigned char* text)
{
    const char* t = text ? (const char*)text : "";
    const size_t n = strlen(t) + 1;
    char* s = malloc(n);
    memcpy(s, t, n);
    return s;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fputs("usage: anchor_route MAP.DB FROM TO [shortest|high|low]\n", stderr);
        return 1;
    }
    const int preference = preference_of(argc > 4 ? argv[4] : NULL);
    sqlite3* db = open_map(argv[1]);
    sqlite3_stmt* q = NULL;

    Region* regions = NULL;
    size_t regionCount = 0, regionCapacity = 0;
    sqlite3_prepare_v2(db, "select regionID, regionName from regions", -1, &q, NULL);
    while (sqlite3_step(q) == SQLITE_ROW) {
        if (regionCount == regionCapacity)
            regions = grow(regions, &regionCapacity, sizeof(Region));
        regions[regionCount].id = sqlite3_column_int(q, 0);
        regions[regionCount].name = copy(sqlite3_column_text(q, 1));
        ++regionCount;
    }
    sqlite3_finalize(q);

    System* systems = NULL;
    size_t count = 0, capacity = 0;
    int32_t minID = INT32_MAX, maxID = 0;
    sqlite3_prepare_v2(db, "select solarSystemID, solarSystemName, security, regionID from solarSystems", -1, &q, NULL);
    while (sqlite3_step(q) == SQLITE_ROW) {
        if (count == capacity)
            systems = grow(systems, &capacity, sizeof(System));
        System* s = &systems[count++];
        s->id = sqlite3_column_int(q, 0);
        s->name = copy(sqlite3_column_text(q, 1));
        s->security = sqlite3_column_double(q, 2);
        s->region = sqlite3_column_int(q, 3);
        if (s->id < minID)
            minID = s->id;
        if (s->id > maxID)
            maxID = s->id;
    }
    sqlite3_finalize(q);
    if (count == 0) {
        fputs("no systems\n", stderr);
        return 1;
    }
    /* slot[id - minID] holds the index of the system with that ID, or -1 where no system has it. */
    const size_t span = (size_t)(maxID - minID) + 1;
    int32_t* slot = malloc(span * sizeof(int32_t));
    for (size_t i = 0; i < span; ++i)
        slot[i] = -1;
    for (size_t i = 0; i < count; ++i)
        slot[systems[i].id - minID] = (int32_t)i;

    /* Links: counted per origin, then placed. */
    uint32_t* from = NULL;
    uint32_t* to = NULL;
    size_t links = 0, linkCapacity = 0, toCapacity = 0;
    sqlite3_prepare_v2(db, "select fromSolarSystemID, toSolarSystemID from jumps", -1, &q, NULL);
    while (sqlite3_step(q) == SQLITE_ROW) {
        const int32_t a = sqlite3_column_int(q, 0), b = sqlite3_column_int(q, 1);
        /* The range checks must come before slot is read. Jumps that touch unknown IDs are
           dropped. */
        if (a < minID || a > maxID || b < minID || b > maxID || slot[a - minID] < 0 || slot[b - minID] < 0)
            continue;
        if (links == linkCapacity) {
            from = grow(from, &linkCapacity, sizeof(uint32_t));
            to = grow(to, &toCapacity, sizeof(uint32_t));
        }
        from[links] = (uint32_t)slot[a - minID];
        to[links] = (uint32_t)slot[b - minID];
        ++links;
    }
    sqlite3_finalize(q);
    /* v's links are targets[offsets[v]] up to offsets[v+1], built by counting, summing and
       placing. */
    uint32_t* offsets = calloc(count + 1, sizeof(uint32_t));
    uint32_t* targets = malloc((links ? links : 1) * sizeof(uint32_t));
    for (size_t i = 0; i < links; ++i)
        ++offsets[from[i] + 1];
    for (size_t i = 0; i < count; ++i)
        offsets[i + 1] += offsets[i];
    /* fill later holds the path. The path has at most count systems, because the prev chain visits
       each system once. */
    uint32_t* fill = malloc(count * sizeof(uint32_t));
    memcpy(fill, offsets, count * sizeof(uint32_t));
    for (size_t i = 0; i < links; ++i)
        targets[fill[from[i]]++] = to[i];

    int32_t start = -1, goal = -1;
    /* If two systems share a name, the last match wins, since the loop keeps overwriting start and
       goal. */
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(systems[i].name, argv[2]) == 0)
            start = (int32_t)i;
        if (strcmp(systems[i].name, argv[3]) == 0)
            goal = (int32_t)i;
    }
    if (start < 0 || goal < 0) {
        fputs("unknown system\n", stderr);
        return 1;
    }

    uint64_t* dist = malloc(count * sizeof(uint64_t));
    int32_t* prev = malloc(count * sizeof(int32_t));
    /* UINT64_MAX marks a system as unreached, and a prev of -1 ends the path walk at the start. */
    for (size_t i = 0; i < count; ++i) {
        dist[i] = UINT64_MAX;
        prev[i] = -1;
    }
    /* Entries are pushed only for the start and for strict improvements. Stale pops are skipped,
       so each system is expanded once and each link pushes at most once. That makes at most links
       + 1 entries, at 1-based indexes up to links + 1. */
    Entry* heap = malloc((links + 2) * sizeof(Entry));
    size_t heapSize = 0;
    dist[start] = 0;
    push(heap, &heapSize, (Entry) { 0, (uint32_t)start });
    while (heapSize > 0) {
        const Entry e = pop(heap, &heapSize);
        /* A popped key above the system's current dist is stale. */
        if (e.key != dist[e.vertex])
            continue;
        /* The goal's dist is final once it is popped, so the rest of the graph need not be
           settled. */
        if (e.vertex == (uint32_t)goal)
            break;
        for (uint32_t a = offsets[e.vertex]; a < offsets[e.vertex + 1]; ++a) {
            const uint32_t t = targets[a];
            /* This is the cost of entering t. Example under prefer high: security 0.4 gives a
               tenfold of 4.0, which is at most 4.5, so the cost is 5; security 0.5 gives a cost of
               1. */
            const uint64_t d = e.key + (uint64_t)security_cost(systems[t].security, preference);
            if (d < dist[t]) {
                dist[t] = d;
                prev[t] = (int32_t)e.vertex;
                push(heap, &heapSize, (Entry) { d, t });
            }
        }
    }
    /* An unreachable goal exits with status 2, apart from the status 1 used for errors. */
    if (dist[goal] == UINT64_MAX) {
        puts("DESTINATION UNREACHABLE");
        return 2;
    }
    size_t length = 0;
    /* Walks prev from the goal back to the start, collecting the path in reverse. The loop below
       prints it from start to goal. */
    for (int32_t v = goal; v >= 0; v = prev[v])
        fill[length++] = (uint32_t)v;
    for (size_t i = length; i-- > 0;) {
        const System* s = &systems[fill[i]];
        const char* region = "";
        /* Looks up the region by linear search. A system whose region is not found prints an empty
           name. */
        for (size_t r = 0; r < regionCount; ++r)
            if (regions[r].id == s->region)
                region = regions[r].name;
        printf("%s\t%.1f\t%s\n", s->name, s->security, region);
    }
    /* Each step is one jump. When the start equals the goal, the goal is popped first, so the path
       holds one system and 0 jumps. */
    printf("%zu jumps\n", length - 1);
    sqlite3_close(db);
    return 0;
}
