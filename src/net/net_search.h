// Server search: a broadcast on the local network or a master server's list,
// worked through as one non-blocking table of targets. The caller advances it
// with NET_QueryStep, typically from the UI's periodic callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/net_context.h"
#include "net/net_wire.h"

enum net_target_kind_t {
    TARGET_SERVER = 0,
    TARGET_MASTER = 1,
    TARGET_BROADCAST = 2,
};

enum net_target_state_t {
    TARGET_NEW = 0,      // not yet queried
    TARGET_QUERIED = 1,  // query sent, waiting
    TARGET_ANSWERED = 2, // final
    TARGET_SILENT = 3,   // given up
};

struct net_search_target_t {
    std::int32_t kind;        // net_target_kind_t
    std::int32_t state;       // net_target_state_t
    net_endpoint_t *endpoint; // one reference held; null for the broadcast target
    net_server_info_t info;   // last accepted reply; its texts only live during the callback
    std::int32_t ping;        // milliseconds from the last query to the reply
    std::uint32_t query_time; // clock when the last query left
    std::uint32_t attempts;   // queries sent
};

// Called once per answering server. The texts of info are valid only during
// the call; a receiver that keeps them copies them.
using net_query_callback_t = void (*)(net_endpoint_t *endpoint, net_server_info_t *info, int ping,
                                      void *user_data);

// The master server when QUILLVANE_MASTER_SERVER does not name another.
constexpr const char *NET_DEFAULT_MASTER_SERVER = "master.quillvane.org";
constexpr const char *NET_MASTER_SERVER_VARIABLE = "QUILLVANE_MASTER_SERVER";

// A search holds at most this many servers (the master and the broadcast
// target come on top), so a hostile or broken master cannot grow the table
// (and every step's walk over it) without end.
constexpr std::size_t NET_MAX_SEARCH_TARGETS = 4096;

// Starts the network on first use, then forgets the previous search.
void NET_SearchReset();
// The target for this very endpoint (null: the broadcast target); appended,
// holding its own reference, when absent and create is set; else null
// (also when the table is full: a warning says so once per search).
// The pointer is valid until the next target is added.
net_search_target_t *NET_SearchTarget(net_endpoint_t *endpoint, int create);
int NET_BeginLANSearch();
// The master server's name is looked up on a worker thread, so a missing
// name server never holds the caller; the steps go on meanwhile and
// NET_SearchProgress tells how far it is. 0 only when the address is no
// address at all (a warning says so, as it does for a name that does not
// resolve).
int NET_BeginInternetSearch();
// Adds a server the player keeps (a favourite, a recent one) to the current
// search, queried directly whether or not the master lists it. A host name
// is looked up without blocking; its target appears once it is known.
void NET_AddSearchServer(const char *address);
// The address text a server was added under with NET_AddSearchServer, or
// null for a server the search found itself.
const std::string *NET_SearchServerName(const net_endpoint_t *endpoint);

// Milliseconds until the query gap allows the next query (0: now), so a
// caller can time its next step.
int NET_SearchQueryDueInMs();

// How far the current search is, for a status line.
struct net_search_progress_t {
    std::string master_address; // "host:port"; empty for a LAN search
    bool master_lookup = false; // the master's name is still being looked up
    std::size_t lookups = 0;    // names still being looked up, the master's included
    std::string master_problem; // why the master gave no list (lookup failed, no answer), or empty
    std::vector<std::pair<std::string, std::string>> unresolved; // added names that failed, why
    std::size_t servers = 0;                                     // servers in the table
    std::size_t queried = 0;                                     // of them asked at least once
    std::size_t answered = 0;                                    // of them answered
};
net_search_progress_t NET_SearchProgress();
// One query sent at most, and every datagram waiting read (up to a bound);
// 1 while the search goes on, 0 when every target has answered or been given
// up. A reply counts only from a target that was queried (or that answered a
// broadcast), timed from that target's own query.
int NET_QueryStep(net_query_callback_t callback, void *user_data);

// The master server's address text: the variable's host (and port, when it
// names one), else the default host, on the protocol's port.
std::string NET_MasterServerAddress();
