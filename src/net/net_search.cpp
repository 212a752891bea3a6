// Server search over the target table: retries, time-outs and the master list.
#include "net/net_search.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/i_timer.h"
#include "net/net_sdl.h"

namespace {

// Queries leave more than this apart: at most 100 a second, gentle to the
// network, and 200 servers asked within about 2 s.
constexpr std::uint32_t kQueryIntervalMs = 9;
constexpr std::uint32_t kQueryTimeoutMs = 2000; // a query is resent after this
constexpr std::uint32_t kMaxAttempts = 3;
// Every datagram waiting is read in a step, up to this many, so a flood of
// foreign datagrams cannot starve the answers that matter; the bound keeps
// one step short however fast they come.
constexpr int kMaxDatagramsPerStep = 1024;

// The search's own warnings, each printed at most once per search.
enum net_search_warning_t {
    NET_WARNING_MASTER_HOST_NAME, // a master list names a host instead of an address
    NET_WARNING_TARGETS_FULL,     // the target table is full
    NET_NUM_SEARCH_WARNINGS,
};
bool search_warned[NET_NUM_SEARCH_WARNINGS];

void NET_SearchWarnOnce(net_search_warning_t kind, const char *format, ...) QV_PRINTF(2, 3);
void NET_SearchWarnOnce(net_search_warning_t kind, const char *format, ...) {
    va_list args;
    va_start(args, format);
    NET_VWarnOnce(search_warned[kind], format, args);
    va_end(args);
}

net_context_t *query_context = nullptr;
std::vector<net_search_target_t> targets;
// Beside the table: the index of each endpoint's target, so that finding a
// sender stays cheap however long a master's lists have made the table.
std::unordered_map<const net_endpoint_t *, std::size_t> target_index;
std::uint32_t last_send_time = 0;
// Servers in the table (the master and the broadcast target are not), and
// how many of them have been asked or have answered, for the progress a
// long search reports.
std::size_t server_count = 0;
std::size_t queried_count = 0;
std::size_t answered_count = 0;
// Host names being looked up for this search, off the UI's thread.
struct net_pending_lookup_t {
    net_lookup_t *lookup;
    std::string address; // as the caller gave it
    bool master;
};
std::vector<net_pending_lookup_t> lookups;
// The names servers were added under (NET_AddSearchServer), by endpoint.
std::unordered_map<const net_endpoint_t *, std::string> server_names;
std::string master_address; // empty for a LAN search
std::string master_problem; // why the master gave nothing, or empty
std::vector<std::pair<std::string, std::string>> unresolved; // name, reason
// Changes whenever the table is discarded, so a step notices a callback
// that started a new search.
unsigned search_generation = 0;

void NET_SendRequest(net_context_t *context, net_endpoint_t *endpoint, net_query_message_t type) {
    net_buffer_t *request = NET_NewRequest(type);
    if (endpoint == nullptr) {
        NET_ContextBroadcast(context, request);
    } else {
        NET_ContextSend(endpoint, request);
    }
    NET_BufferFree(request);
}

void NET_QueryTarget(net_search_target_t &target, std::uint32_t now) {
    switch (target.kind) {
    case TARGET_MASTER:
        NET_SendRequest(query_context, target.endpoint, NET_MASTER_PACKET_TYPE_LIST_REQUEST);
        NET_SendRequest(query_context, target.endpoint, NET_MASTER_PACKET_TYPE_FOLLOWUP);
        break;
    case TARGET_BROADCAST:
        NET_SendRequest(query_context, nullptr, NET_PACKET_TYPE_QUERY);
        break;
    default:
        NET_SendRequest(query_context, target.endpoint, NET_PACKET_TYPE_QUERY);
        break;
    }
    if (target.attempts == 0 && target.kind == TARGET_SERVER) {
        ++queried_count;
    }
    ++target.attempts;
    target.state = TARGET_QUERIED;
    target.query_time = now;
    last_send_time = now;
}

// Targets before this index have all answered or been given up, which is
// final; the steps start their walks here, so a long list costs little once
// it is worked through. Servers are asked in table order and new ones are
// appended, so every target not yet asked comes after every one asked: a
// walk for asked targets stops at the first new one.
std::size_t first_active = 0;

bool NET_TargetFinished(const net_search_target_t &target) {
    return target.state == TARGET_ANSWERED || target.state == TARGET_SILENT;
}

void NET_SkipFinishedTargets() {
    while (first_active < targets.size() && NET_TargetFinished(targets[first_active])) {
        ++first_active;
    }
}

void NET_GiveUpSilentTargets() {
    const std::uint32_t now = I_ClockMS();
    for (std::size_t i = first_active; i < targets.size() && targets[i].state != TARGET_NEW; ++i) {
        net_search_target_t &target = targets[i];
        if (target.state == TARGET_QUERIED && target.attempts >= kMaxAttempts &&
            now - target.query_time > kQueryTimeoutMs) {
            target.state = TARGET_SILENT;
            if (target.kind == TARGET_MASTER) {
                std::fprintf(stderr, "NET_MasterQuery: no response from master server.\n");
                master_problem = "The master server did not answer.";
            }
        }
    }
}

void NET_SendOneQuery() {
    const std::uint32_t now = I_ClockMS();
    if (now - last_send_time <= kQueryIntervalMs) {
        return;
    }
    for (std::size_t i = first_active; i < targets.size(); ++i) {
        net_search_target_t &target = targets[i];
        if (target.state == TARGET_NEW ||
            (target.state == TARGET_QUERIED && now - target.query_time > kQueryTimeoutMs)) {
            NET_QueryTarget(target, now);
            return;
        }
    }
}

// The text as it can be shown on a terminal: anything but printable ASCII
// becomes '?'.
std::string NET_PrintableText(const char *text) {
    std::string shown;
    for (const char *p = text; *p != '\0' && shown.size() < 64; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    return shown;
}

void NET_ReadMasterList(net_buffer_t *buffer) {
    for (const char *address = NET_BufferReadString(buffer); address != nullptr;
         address = NET_BufferReadString(buffer)) {
        // Looking a name up would stop the window until the name server
        // answers, for every name in the list; the master hands out
        // addresses, so a name is skipped.
        if (!NET_SDL_IsNumericAddress(address)) {
            NET_SearchWarnOnce(NET_WARNING_MASTER_HOST_NAME,
                               "Warning: NET_MasterQuery: skipping \"%s\" in the master server's "
                               "list: not a numeric address.\n",
                               NET_PrintableText(address).c_str());
            continue;
        }
        net_endpoint_t *endpoint = NET_ContextResolve(query_context, address);
        if (endpoint == nullptr) {
            continue;
        }
        NET_SearchTarget(endpoint, 1);
        NET_ReleaseEndpoint(endpoint);
    }
}

// The target a SERVER_INFO from this sender counts for, or null when it is to be ignored.
net_search_target_t *NET_ReplyTarget(net_endpoint_t *sender) {
    net_search_target_t *target = NET_SearchTarget(sender, 0);
    if (target != nullptr) {
        // A server not yet asked has no query to time its reply from, and
        // the reply is not an answer to anything of ours.
        const bool answers_us = target->state != TARGET_ANSWERED && target->state != TARGET_NEW;
        return answers_us ? target : nullptr;
    }
    // An unknown sender counts only as an answer to a broadcast still waiting.
    const net_search_target_t *broadcast = NET_SearchTarget(nullptr, 0);
    if (broadcast == nullptr || broadcast->state != TARGET_QUERIED) {
        return nullptr;
    }
    const std::uint32_t query_time = broadcast->query_time;
    target = NET_SearchTarget(sender, 1);
    if (target != nullptr) {
        target->query_time = query_time;
    }
    return target;
}

void NET_HandleDatagram(net_endpoint_t *sender, net_buffer_t *buffer, net_query_callback_t callback,
                        void *user_data) {
    std::uint32_t type = 0;
    if (!NET_BufferReadU16(buffer, &type)) {
        return;
    }
    const net_search_target_t *known = NET_SearchTarget(sender, 0);
    if (known != nullptr && known->kind == TARGET_MASTER) {
        if (type == NET_MASTER_PACKET_TYPE_LIST) {
            NET_ReadMasterList(buffer);
            // The list may have grown the table; look the master up again.
            NET_SearchTarget(sender, 0)->state = TARGET_ANSWERED;
        }
        return;
    }
    if (type != NET_PACKET_TYPE_QUERY_RESPONSE) {
        return;
    }
    net_server_info_t info{};
    if (!NET_ReadServerInfo(buffer, &info)) {
        return;
    }
    net_search_target_t *target = NET_ReplyTarget(sender);
    if (target == nullptr) {
        return;
    }
    if (target->kind == TARGET_SERVER) {
        ++answered_count;
    }
    target->state = TARGET_ANSWERED;
    target->info = info;
    target->ping = static_cast<std::int32_t>(I_ClockMS() - target->query_time);
    const std::size_t index = static_cast<std::size_t>(target - targets.data());
    const unsigned generation = search_generation;
    if (callback != nullptr) {
        callback(sender, &target->info, target->ping, user_data);
    }
    // The texts point into the datagram, which is about to be freed.
    if (generation == search_generation && index < targets.size()) {
        targets[index].info.version = nullptr;
        targets[index].info.description = nullptr;
    }
}

// A target that is not a server (the master, the broadcast) and does not
// count against the table's limit.
net_search_target_t *NET_AddSpecialTarget(net_endpoint_t *endpoint, int kind) {
    net_search_target_t *target = NET_SearchTarget(endpoint, 1);
    if (target != nullptr && target->kind == TARGET_SERVER) {
        --server_count;
        target->kind = kind;
    }
    return target;
}

void NET_AddResolvedServer(net_endpoint_t *endpoint, const std::string &address) {
    if (NET_SearchTarget(endpoint, 1) != nullptr) {
        server_names.emplace(endpoint, address);
    }
}

// Takes in the host names whose lookups have ended.
void NET_CollectLookups() {
    for (std::size_t i = 0; i < lookups.size();) {
        net_pending_lookup_t &pending = lookups[i];
        net_endpoint_t *endpoint = nullptr;
        std::string reason;
        const int result = NET_SDL_LookupResult(pending.lookup, &endpoint, &reason);
        if (result == 0) {
            ++i;
            continue;
        }
        if (result > 0 && pending.master) {
            NET_AddSpecialTarget(endpoint, TARGET_MASTER);
        } else if (result > 0) {
            NET_AddResolvedServer(endpoint, pending.address);
        } else if (pending.master) {
            std::fprintf(stderr, "Warning: Failed to resolve address for master server: %s\n",
                         pending.address.c_str());
            master_problem = reason;
        } else {
            unresolved.emplace_back(pending.address, reason);
        }
        NET_ReleaseEndpoint(endpoint);
        NET_SDL_FreeLookup(pending.lookup);
        lookups.erase(lookups.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void NET_StartLookup(const std::string &address, bool master) {
    net_lookup_t *lookup = NET_SDL_StartLookup(address.c_str());
    lookups.push_back({lookup, address, master});
    // A dotted quad is settled at once: its target exists before the first
    // step. A name waits for the next step, however fast its answer.
    if (!NET_SDL_LookupThreaded(lookup)) {
        NET_CollectLookups();
    }
}

} // namespace

void NET_SearchReset() {
    if (query_context == nullptr) {
        query_context = NET_NewContext();
        NET_AddModule(query_context, &net_udp_transport);
        net_udp_transport.init_client();
    }
    // Each target holds a reference on its endpoint; give them back.
    std::vector<net_search_target_t> old;
    old.swap(targets);
    target_index.clear();
    ++search_generation;
    for (auto &target : old) {
        NET_ReleaseEndpoint(target.endpoint);
    }
    // Lookups still waiting end on their own; their answers are dropped.
    for (net_pending_lookup_t &pending : lookups) {
        NET_SDL_FreeLookup(pending.lookup);
    }
    lookups.clear();
    server_names.clear();
    unresolved.clear();
    master_address.clear();
    master_problem.clear();
    server_count = queried_count = answered_count = 0;
    first_active = 0;
    NET_ResetWarnings();
    for (bool &flag : search_warned) {
        flag = false;
    }
}

net_search_target_t *NET_SearchTarget(net_endpoint_t *endpoint, int create) {
    if (const auto known = target_index.find(endpoint); known != target_index.end()) {
        return &targets[known->second];
    }
    if (!create) {
        return nullptr;
    }
    if (server_count >= NET_MAX_SEARCH_TARGETS) {
        NET_SearchWarnOnce(
            NET_WARNING_TARGETS_FULL,
            "Warning: NET_SearchTarget: more than %zu servers found; the rest are left "
            "out of this search.\n",
            NET_MAX_SEARCH_TARGETS);
        return nullptr;
    }
    net_search_target_t target{};
    target.kind = TARGET_SERVER;
    target.state = TARGET_NEW;
    target.endpoint = endpoint;
    NET_RetainEndpoint(endpoint);
    target_index.emplace(endpoint, targets.size());
    targets.push_back(target);
    ++server_count;
    return &targets.back();
}

int NET_BeginLANSearch() {
    NET_SearchReset();
    NET_AddSpecialTarget(nullptr, TARGET_BROADCAST);
    return 1;
}

std::string NET_MasterServerAddress() {
    // Read on every search, so a changed environment takes effect at once.
    const char *setting = std::getenv(NET_MASTER_SERVER_VARIABLE);
    std::string address =
        setting != nullptr && *setting != '\0' ? setting : NET_DEFAULT_MASTER_SERVER;
    if (address.find(':') == std::string::npos) {
        address += ':';
        address += std::to_string(NET_DEFAULT_PORT);
    }
    return address;
}

int NET_BeginInternetSearch() {
    NET_SearchReset();
    master_address = NET_MasterServerAddress();
    NET_StartLookup(master_address, true);
    return master_problem.empty() ? 1 : 0;
}

void NET_AddSearchServer(const char *address) {
    if (query_context == nullptr || address == nullptr || *address == '\0') {
        return;
    }
    NET_StartLookup(address, false);
}

const std::string *NET_SearchServerName(const net_endpoint_t *endpoint) {
    const auto known = server_names.find(endpoint);
    return known != server_names.end() ? &known->second : nullptr;
}

int NET_SearchQueryDueInMs() {
    const std::uint32_t since = I_ClockMS() - last_send_time;
    return since > kQueryIntervalMs ? 0 : static_cast<int>(kQueryIntervalMs + 1 - since);
}

net_search_progress_t NET_SearchProgress() {
    net_search_progress_t progress;
    progress.master_address = master_address;
    for (const net_pending_lookup_t &pending : lookups) {
        progress.master_lookup = progress.master_lookup || pending.master;
        progress.lookups += 1;
    }
    progress.master_problem = master_problem;
    progress.unresolved = unresolved;
    progress.servers = server_count;
    progress.queried = queried_count;
    progress.answered = answered_count;
    return progress;
}

int NET_QueryStep(net_query_callback_t callback, void *user_data) {
    if (query_context == nullptr) {
        return 0;
    }
    NET_CollectLookups();
    NET_SkipFinishedTargets();
    NET_GiveUpSilentTargets();
    NET_SendOneQuery();

    for (int i = 0; i < kMaxDatagramsPerStep; ++i) {
        net_endpoint_t *sender = nullptr;
        net_buffer_t *buffer = nullptr;
        if (!NET_ContextReceive(query_context, &sender, &buffer)) {
            break;
        }
        NET_HandleDatagram(sender, buffer, callback, user_data);
        NET_ReleaseEndpoint(sender);
        NET_BufferFree(buffer);
    }

    if (!lookups.empty()) {
        return 1;
    }
    NET_SkipFinishedTargets();
    return first_active < targets.size() ? 1 : 0;
}
