// Listening ports of the records: the machine's listening sockets matched to the socket links
// among each record's and helper's descriptors, which a look follows only where the memo cannot
// tell them.
#include "common/text.h"
#include "discovery/process_memo.h"
#include "discovery/scan_tables.h"

#include <algorithm>
#include <unordered_set>

namespace scanning {
namespace {

// A process whose descriptors tell ports: a record or one of its helpers.
struct Holder {
  std::int32_t pid = 0;
  std::optional<std::uint64_t> startTicks;
  std::size_t record = 0;
  std::vector<std::uint64_t> inodes;  // its listening sockets, in descriptor order
  bool followed = false;              // read at this look, not recalled
};

std::vector<Holder> holdersOf(const std::vector<Proc>& procs) {
  std::vector<Holder> holders;
  for (std::size_t i = 0; i < procs.size(); ++i) {
    holders.push_back({procs[i].pid, procs[i].startTicks, i, {}, false});
    for (const Proc::Helper& helper : procs[i].helpers) holders.push_back({helper.pid, helper.startTicks, i, {}, false});
  }
  return holders;
}

void follow(Holder& holder, const platform::ListeningSockets& listening, const Scanner::Services& services) {
  holder.inodes.clear();
  for (std::uint64_t inode : services.measures.socketInodes(holder.pid))
    if (listening.port(inode)) holder.inodes.push_back(inode);
  holder.followed = true;
}

// Each holder's listening sockets, recalled where the memo still knows them, else followed; a
// recalled holder that shares a socket with one followed for the first time is followed too.
void findSockets(std::vector<Holder>& holders, const platform::ListeningSockets& listening,
                 const Scanner::Services& services) {
  ProcessMemo* memo = services.memo.get();
  std::vector<std::uint64_t> inodes;
  inodes.reserve(listening.byInode.size());
  for (const platform::SocketPort& socket : listening.byInode) inodes.push_back(socket.first);
  const std::uint64_t generation = memo ? memo->listeningGeneration(inodes) : 0;
  std::unordered_set<std::uint64_t> handedOn;
  for (Holder& holder : holders) {
    auto recalled = memo && holder.startTicks ? memo->recallSockets(holder.pid, *holder.startTicks, generation)
                                              : std::nullopt;
    if (recalled) {
      holder.inodes = std::move(*recalled);
      continue;
    }
    follow(holder, listening, services);
    handedOn.insert(holder.inodes.begin(), holder.inodes.end());
  }
  for (Holder& holder : holders)
    if (!holder.followed && std::any_of(holder.inodes.begin(), holder.inodes.end(),
                                        [&handedOn](std::uint64_t inode) { return handedOn.contains(inode); }))
      follow(holder, listening, services);
  if (!memo) return;
  std::vector<ProcessMemo::Sockets> kept;
  kept.reserve(holders.size());
  for (const Holder& holder : holders)
    if (holder.startTicks) kept.push_back({holder.pid, *holder.startTicks, holder.inodes});
  memo->keepSockets(std::move(kept), generation);
}

}  // namespace

// A record's ports are those of its own process and of its helpers, by ascending pid and then in
// the order of each one's descriptors, each port once.
std::optional<std::string> addPorts(std::vector<Proc>& procs, const Scanner::Services& services) {
  const platform::ListeningSockets listening = services.measures.listening();
  if (listening.failure) return listening.failure;
  std::vector<Holder> holders = holdersOf(procs);
  findSockets(holders, listening, services);
  std::stable_sort(holders.begin(), holders.end(), [](const Holder& a, const Holder& b) {
    return a.record != b.record ? a.record < b.record : a.pid < b.pid;
  });
  for (const Holder& holder : holders) {
    std::vector<std::string>& ports = procs[holder.record].ports;
    for (std::uint64_t inode : holder.inodes)
      if (std::string text = decimal(*listening.port(inode)); std::find(ports.begin(), ports.end(), text) == ports.end())
        ports.push_back(std::move(text));
  }
  return std::nullopt;
}

}  // namespace scanning
