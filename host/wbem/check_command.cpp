// check_command.cpp: the verb of the profile check and its report.
#include "host/wbem/check_command.h"

#include <iomanip>
#include <iostream>
#include <memory>

#include "host/kit/errors.h"
#include "host/kit/record_json.h"
#include "host/wbem/profile_check.h"

namespace zubcim {
namespace {

using namespace zubwbem;

struct CheckArgs {
  std::string server;
  bool noVerify = false;
};

void PrintProfile(const ProfileResult& profile) {
  std::cout << profile.name << " " << profile.version << " (" << profile.path << "): "
            << (profile.Passed() ? "passed" : "FAILED") << '\n';
  size_t width = 4;
  for (const CheckItem& item : profile.items) width = std::max(width, item.name.size());
  std::cout << "  " << std::left << std::setw(static_cast<int>(width)) << "item" << "  checked  missing  wrong\n";
  for (const CheckItem& item : profile.items) {
    std::cout << "  " << std::left << std::setw(static_cast<int>(width)) << item.name << "  " << std::right
              << std::setw(7) << item.checked << "  " << std::setw(7) << item.missing << "  " << std::setw(5)
              << item.wrong << '\n';
  }
  for (const std::string& failure : profile.failures) std::cout << "  FAIL " << failure << '\n';
}

Json JsonOf(const ProfileResult& profile) {
  Json items = Json::array();
  for (const CheckItem& item : profile.items)
    items.push_back({{"item", item.name}, {"checked", item.checked}, {"missing", item.missing}, {"wrong", item.wrong}});
  return {{"profile", profile.name}, {"version", profile.version}, {"path", profile.path},
          {"passed", profile.Passed()}, {"items", items}, {"failures", profile.failures}};
}

int Check(const HostOptions& options, const CheckArgs& args, bool topologyGiven) {
  if (!args.server.empty() && topologyGiven)
    throw BadInput("check: --topology is for the check in this process; a server at --server runs its own");
  std::unique_ptr<CimAccess> access =
      args.server.empty() ? InProcessCimAccess(options) : HttpCimAccess(args.server, args.noVerify);
  std::vector<ProfileResult> profiles;
  bool view = false;
  try {
    view = ServesClientView(*access);
    profiles = CheckProfiles(*access, ProfileTable(), view);
  } catch (const CimAccessError& e) {
    throw HostError(kExitStartFailed, "check: " + access->Where() + ": " + e.what());
  }
  if (!view && !options.json)
    std::cout << "the client view is off (" << access->Where() << " serves the library's records alone, "
              << "--records-only): each profile is walked as the records join it (docs/check.md)\n";
  size_t failed = 0;
  for (const ProfileResult& profile : profiles) {
    failed += profile.Passed() ? 0 : 1;
    if (options.json) {
      PrintLine(JsonOf(profile));
    } else {
      PrintProfile(profile);
    }
  }
  if (options.json) {
    PrintLine({{"check", access->Where()}, {"view", view}, {"profiles", profiles.size()}, {"failed", failed}});
  } else {
    std::cout << "check (" << access->Where() << "): " << profiles.size() << " profiles, " << failed << " failed"
              << std::endl;
  }
  if (profiles.empty()) throw HostError(kExitCheckFailed, "check: " + access->Where() + " registers no profile");
  return failed == 0 ? kExitOk : kExitCheckFailed;
}

}  // namespace

std::function<std::optional<int>(const HostOptions&)> AddCheckCommand(CLI::App& app) {
  auto args = std::make_shared<CheckArgs>();
  CLI::App* check = app.add_subcommand(
      "check", "walk every registered profile as a conformance test does: central instances, mandatory "
               "associations, keys, required properties, references (exit 5 on a failure)");
  check->add_option("--server", args->server,
                    "check a running server, e.g. http://user:pass@127.0.0.1:5988; default: in this process on the "
                    "simulated RAID stack (--topology)");
  check->add_flag("--no-verify", args->noVerify, "accept any HTTPS certificate");
  CLI::App* root = &app;
  return [=](const HostOptions& options) -> std::optional<int> {
    if (!*check) return std::nullopt;
    return Check(options, *args, root->get_option("--topology")->count() > 0);
  };
}

}  // namespace zubcim
