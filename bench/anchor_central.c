/* The floor the region tables are measured against: the systems, jumps and market systems read with
   the SQLite C API into flat arrays, then from every system one search that ends once every system
   of its region it can reach is settled (breadth-first for the shortest way, a binary-heap Dijkstra
   with the security preference's entering costs otherwise), the histograms of jumps to the region's
   systems and to those with a market, and the data file written.
   Usage: anchor_central MAP.DB OUT.XML [shortest|high|low] */
#include "anchor_common.h"

#include <sqlite3.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Finds v's root and halves the path on the way: each entry it visits is pointed at its
   grandparent. Example: with root = {0,0,1,2}, find(3) sets root[3] to 1 and moves to 1, then sets
   root[1] to 0, moves to 0 and returns 0. */
static int32_t find(int32_t* root, int32_t v)
{
    while (root[v] != v) {
        root[v] = root[root[v]];
        v = root[v];
    }
    return v;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fputs("usage: anchor_central MAP.DB OUT.XML [shortest|high|low]\n", stderr);
        return 1;
    }
    /* A missing or unrecognised fourth argument gives 0, the shortest way, and 0 is also what
       selects the breadth-first search below. */
    const int preference = preference_of(argc > 3 ? argv[3] : NULL);
    sqlite3* db = open_map(argv[1]);
    sqlite3_stmt* q = NULL;

    /* Systems in region order, so that each region's systems are one run of indexes. */
    int32_t* ids = NULL;
    int32_t* regions = NULL;
    int32_t* costs = NULL;
    /* c1 and c2 are separate capacities for regions and costs. grow starts each one at 1024 and
       doubles it, so all three arrays keep the same capacity and a single count == capacity test
       covers them. */
    size_t count = 0, capacity = 0, c1 = 0, c2 = 0;
    int32_t minID = INT32_MAX, maxID = 0;
    /* The region loop depends on this order by regionID: each region's systems form one run
       [first, end), found by scanning until regionID changes. */
    sqlite3_prepare_v2(db, "select solarSystemID, regionID, security from solarSystems order by regionID, solarSystemID",
        -1, &q, NULL);
    while (sqlite3_step(q) == SQLITE_ROW) {
        if (count == capacity) {
            ids = grow(ids, &capacity, sizeof(int32_t));
            regions = grow(regions, &c1, sizeof(int32_t));
            costs = grow(costs, &c2, sizeof(int32_t));
        }
        ids[count] = sqlite3_column_int(q, 0);
        regions[count] = sqlite3_column_int(q, 1);
        costs[count] = security_cost(sqlite3_column_double(q, 2), preference);
        if (ids[count] < minID)
            minID = ids[count];
        if (ids[count] > maxID)
            maxID = ids[count];
        ++count;
    }
    sqlite3_finalize(q);
    if (count == 0) {
        fputs("no systems\n", stderr);
        return 1;
    }
    /* slot turns an ID into its index through its offset from minID. Example: IDs 10, 12 and 15
       give span 6 and slot = {0,-1,1,-1,-1,2}. An ID with no system reads -1. */
    const size_t span = (size_t)(maxID - minID) + 1;
    int32_t* slot = malloc(span * sizeof(int32_t));
    for (size_t i = 0; i < span; ++i)
        slot[i] = -1;
    for (size_t i = 0; i < count; ++i)
        slot[ids[i] - minID] = (int32_t)i;
/* IDs outside [minID, maxID] give -1 before slot is indexed, so jumps and stations that name
   unknown systems are skipped. */
#define SLOT(id) ((id) < minID || (id) > maxID ? -1 : slot[(id) - minID])

    uint8_t* market = calloc(count, 1);
    int32_t marketID = 0;
    sqlite3_prepare_v2(db, "select serviceID, serviceName from stationServices", -1, &q, NULL);
    while (sqlite3_step(q) == SQLITE_ROW) {
        const char* name = (const char*)sqlite3_column_text(q, 1);
        if (name && strcmp(name, "\xe5\xb8\x82\xe5\x9c\xba") == 0) /* the market service */
            marketID = sqlite3_column_int(q, 0);
    }
    sqlite3_finalize(q);
    /* If no service name matched, marketID stays 0 and the station query never runs. Every market
       flag then stays 0, and every jumps2 list holds only zeros. */
    if (marketID != 0) {
        /* The sum of each operation's service IDs is tested as a bit set: a station passes when
           every bit of marketID is also set in that sum. A system named by several stations is
           simply marked again. */
        sqlite3_prepare_v2(db,
            "select s.solarSystemID from stations s join (select operationID, sum(serviceID) services from "
            "stationOperationServices group by operationID) o on o.operationID = s.operationID "
            "where o.services & ?1 = ?1",
            -1, &q, NULL);
        sqlite3_bind_int(q, 1, marketID);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const int32_t s = SLOT(sqlite3_column_int(q, 0));
            if (s >= 0)
                market[s] = 1;
        }
        sqlite3_finalize(q);
    }

    /* Links: counted per origin, then placed. */
    uint32_t* from = NULL;
    uint32_t* to = NULL;
    size_t links = 0, linkCapacity = 0, toCapacity = 0;
    sqlite3_prepare_v2(db, "select fromSolarSystemID, toSolarSystemID from jumps", -1, &q, NULL);
    while (sqlite3_step(q) == SQLITE_ROW) {
        /* Both ends become indexes, and a jump with either end unknown is dropped, so from and to
           hold only indexes below count. */
        const int32_t a = SLOT(sqlite3_column_int(q, 0)), b = SLOT(sqlite3_column_int(q, 1));
        if (a < 0 || b < 0)
            continue;
        if (links == linkCapacity) {
            from = grow(from, &linkCapacity, sizeof(uint32_t));
            to = grow(to, &toCapacity, sizeof(uint32_t));
        }
        from[links] = (uint32_t)a;
        to[links] = (uint32_t)b;
        ++links;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    /* These are compressed rows. First offsets[v+1] counts v's links, then the running sum makes
       offsets[v] up to offsets[v+1] v's range in targets. Example: links 0→1, 0→2 and 1→0 over 3
       systems give counts {0,2,1,0}, sums {0,2,3,3} and targets {1,2,0}. */
    uint32_t* offsets = calloc(count + 1, sizeof(uint32_t));
    uint32_t* targets = malloc((links ? links : 1) * sizeof(uint32_t));
    for (size_t i = 0; i < links; ++i)
        ++offsets[from[i] + 1];
    for (size_t i = 0; i < count; ++i)
        offsets[i + 1] += offsets[i];
    /* fill starts as a copy of each system's first slot and moves forward as links are placed. It
       is reused later as the breadth-first queue, whose tail never passes count because each
       system is queued at most once per search. */
    uint32_t* fill = malloc((count + 1) * sizeof(uint32_t));
    memcpy(fill, offsets, count * sizeof(uint32_t));
    for (size_t i = 0; i < links; ++i)
        targets[fill[from[i]]++] = to[i];

    /* Parts of the graph with links taken both ways: a search waits only for systems of its own. */
    int32_t* part = malloc(count * sizeof(int32_t));
    for (size_t i = 0; i < count; ++i)
        part[i] = (int32_t)i;
    /* Each link joins the sets of its two ends whatever its direction, so the sets become weakly
       connected parts. */
    for (size_t i = 0; i < links; ++i)
        part[find(part, (int32_t)from[i])] = find(part, (int32_t)to[i]);
    /* After this every entry is its root, so comparing part[h] with part[s] is enough. Without
       this step, two systems of one part could hold different entries that are not roots. */
    for (size_t i = 0; i < count; ++i)
        part[i] = find(part, (int32_t)i);

    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    /* Per search: a stamp per settled or queued system instead of a reset, distances, hops. */
    uint32_t* stamp = calloc(count, sizeof(uint32_t));
    uint64_t* dist = malloc(count * sizeof(uint64_t));
    uint32_t* hops = malloc(count * sizeof(uint32_t));
    uint8_t* done = calloc(count, 1);
    uint32_t* queue = fill; /* the breadth-first queue */
    Entry* heap = malloc((links + count + 2) * sizeof(Entry));
    int64_t* table1 = calloc(count + 1, sizeof(int64_t));
    int64_t* table2 = calloc(count + 1, sizeof(int64_t));
    /* round is raised before each search, so the zeroed stamps never match even the first search. */
    uint32_t round = 0;

    fputs("  <regionCentral>\r\n", out);
    for (size_t first = 0; first < count;) {
        size_t end = first;
        while (end < count && regions[end] == regions[first])
            ++end;
        fprintf(out, "  <region>\r\n  <regionID>%d</regionID>\r\n", regions[first]);
        for (size_t s = first; s < end; ++s) {
            ++round;
            /* wanted counts the other systems of this region in the source's part. The search
               stops when it reaches 0. A source with none writes lists holding only the leading 0. */
            size_t wanted = 0;
            for (size_t h = first; h < end; ++h)
                if (h != s && part[h] == part[s])
                    ++wanted;
            size_t longest = 0;
            /* Stamping the source keeps both searches from counting it or entering it again. The
               dist and hops of any other system are valid only where its stamp equals round. */
            stamp[s] = round;
            dist[s] = 0;
            hops[s] = 0;
            /* Under shortest every cost is 1, so breadth-first order already reaches systems in
               order of jumps and no heap is needed. */
            if (wanted > 0 && preference == 0) {
                size_t head = 0, tail = 0;
                queue[tail++] = (uint32_t)s;
                /* Systems outside the region are still queued and expanded, because the shortest
                   way between two systems of one region may pass through others. */
                while (head < tail && wanted > 0) {
                    const uint32_t v = queue[head++];
                    for (uint32_t a = offsets[v]; a < offsets[v + 1]; ++a) {
                        const uint32_t t = targets[a];
                        if (stamp[t] == round)
                            continue;
                        stamp[t] = round;
                        hops[t] = hops[v] + 1;
                        queue[tail++] = t;
                        /* The tables count each region system by the jump count at which it is
                           first reached, table2 only those with a market. Example: from A, with B
                           at 1 jump and C at 2 with a market, table1 holds 1,1 and table2 holds
                           0,1 at jumps 1 and 2, and longest is 2. */
                        if (t >= first && t < end) {
                            ++table1[hops[t]];
                            table2[hops[t]] += market[t];
                            if (hops[t] > longest)
                                longest = hops[t];
                            --wanted;
                        }
                    }
                }
            } else if (wanted > 0) {
                /* This is Dijkstra with lazy deletion: a system may sit in the heap several times,
                   and only its first pop, the cheapest, counts. */
                size_t n = 0;
                push(heap, &n, (Entry) { 0, (uint32_t)s });
                /* The source was stamped above without its done flag being cleared, and done still
                   holds flags from earlier searches. */
                done[s] = 0;
                while (n > 0 && wanted > 0) {
                    const Entry e = pop(heap, &n);
                    const uint32_t v = e.vertex;
                    if (done[v])
                        continue;
                    done[v] = 1;
                    /* Systems are counted when settled, not when queued, because under a
                       preference a system's cheapest path is known only when it is popped. hops is
                       the jump count of that path. */
                    if (v != s && v >= first && v < end) {
                        ++table1[hops[v]];
                        table2[hops[v]] += market[v];
                        if (hops[v] > longest)
                            longest = hops[v];
                        --wanted;
                    }
                    for (uint32_t a = offsets[v]; a < offsets[v + 1]; ++a) {
                        const uint32_t t = targets[a];
                        /* d is the popped key plus the cost of entering t. Every cost is at least
                           1, so a settled system's dist is already below any new d, and the test
                           below skips it. */
                        const uint64_t d = e.key + (uint64_t)costs[t];
                        /* A system first seen in this round takes d and has its done flag cleared.
                           One seen before is updated only when d is strictly cheaper, so among
                           equally cheap paths the first found keeps its hops. */
                        if (stamp[t] != round) {
                            stamp[t] = round;
                            done[t] = 0;
                        } else if (d >= dist[t])
                            continue;
                        dist[t] = d;
                        hops[t] = hops[v] + 1;
                        push(heap, &n, (Entry) { d, t });
                    }
                }
            }
            /* Each list starts with the count at 0 jumps, which is always 0 because the source is
               never counted. */
            fprintf(out, "  <system>\r\n    <systemID>%d</systemID>\r\n    <jumps1>0", ids[s]);
            for (size_t d = 1; d <= longest; ++d)
                fprintf(out, ",%lld", (long long)table1[d]);
            fputs("</jumps1>\r\n    <jumps2>0", out);
            for (size_t d = 1; d <= longest; ++d)
                fprintf(out, ",%lld", (long long)table2[d]);
            fputs("</jumps2>\r\n  </system>\r\n", out);
            /* Only entries 0 to longest can have been raised, so clearing that prefix leaves both
               tables all zero for the next source. */
            memset(table1, 0, (longest + 1) * sizeof(int64_t));
            memset(table2, 0, (longest + 1) * sizeof(int64_t));
        }
        fputs("  </region>\r\n", out);
        first = end;
    }
    fputs("</regionCentral>\r\n<!-- generated by anchor_central -->\r\n", out);
    /* If closing fails, for example because buffered output cannot be written, the exit status is
       1. */
    return fclose(out) == 0 ? 0 : 1;
}
