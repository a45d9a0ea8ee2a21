// wbem_commands.cpp: zubcim serve, schema, passwd and sim, and the
// command line of listen.
#include "host/wbem/wbem_commands.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include <httplib.h>

#include "framework/catalog.h"
#include "host/kit/errors.h"
#include "host/wbem/auth.h"
#include "host/wbem/check_command.h"
#include "host/wbem/cim_access.h"
#include "host/wbem/client_view.h"
#include "host/indications/delivery.h"
#include "host/wbem/http_front.h"
#include "host/indications/indications.h"
#include "host/cim/mof.h"
#include "host/wbem/operations.h"
#include "host/indications/listen_command.h"
#include "platform/process/process.h"
#include "host/kit/join.h"
#include "host/kit/simulation.h"

namespace zubcim {
namespace {

using namespace zubwbem;

// Set by the signal handler, read by the thread that stops the server: an
// atomic, which a volatile flag read on another thread is not.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
extern "C" void OnStopSignal(int) { g_stopRequested = true; }

// The subscriptions file next to --auth-file.
constexpr const char* kSubscriptionsFileName = "zubcim-subscriptions.json";

struct ServeArgs {
  std::string listen;
  std::string cert;
  std::string key;
  std::string authFile;
  std::string subscriptions;
  bool insecure = false;
  size_t threads = HttpSettings{}.threads;
};

// "ADDR:PORT", "[::1]:PORT" or "ADDR".
void ParseListen(const std::string& text, HttpSettings* settings) {
  std::string address = text;
  std::string port;
  if (!text.empty() && text.front() == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) throw BadInput("--listen: missing ']' in " + text);
    address = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') throw BadInput("--listen: expected ADDR:PORT, got " + text);
      port = text.substr(close + 2);
    }
  } else if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    address = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (address.empty()) throw BadInput("--listen: no address in " + text);
  settings->address = address;
  if (port.empty()) return;
  int value = -1;
  try {
    size_t used = 0;
    value = std::stoi(port, &used);
    if (used != port.size()) value = -1;
  } catch (const std::exception&) {
  }
  if (value < 0 || value > 65535) throw BadInput("--listen: bad port \"" + port + "\"");
  settings->port = value;
}

SimAnswer ApplySimChange(const std::string& body) {
  Json change;
  try {
    change = Json::parse(body);
  } catch (const Json::parse_error&) {
    return {400, JsonLine(Json{{"ok", false}, {"error", "the body is not JSON"}})};
  }
  if (!change.is_object() || !change.contains("op") || !change["op"].is_string())
    return {400, JsonLine(Json{{"ok", false}, {"error", "expected a change object {\"op\": ...}"}})};
  SimulationControl* simulation = Simulation();
  if (!simulation)
    return {404, JsonLine(Json{{"ok", false}, {"error", "no simulated RAID stack is loaded: this server runs on another middleware"}})};
  std::string error;
  const bool ok = simulation->ApplyChange(change.dump(), &error);
  Json out = {{"sim", change["op"]}, {"ok", ok}};
  if (!ok) out["error"] = error;
  return {ok ? 200 : 400, JsonLine(out)};
}

int Serve(const HostOptions& options, const ServeArgs& args, bool namespaceGiven) {
  if (namespaceGiven)
    throw BadInput("serve: --namespace cannot be used; the server serves root/corvo_zub and root/interop");
  HttpSettings settings;
  settings.threads = args.threads;
  if (args.cert.empty() != args.key.empty()) throw BadInput("serve: --cert and --key go together");
  settings.certFile = args.cert;
  settings.keyFile = args.key;
  settings.port = args.cert.empty() ? 5988 : 5989;
  if (!args.listen.empty()) ParseListen(args.listen, &settings);
  if (!IsLoopback(settings.address) && args.authFile.empty() && !args.insecure)
    throw BadInput("serve: listening on " + settings.address +
                   " (not this machine only) needs --auth-file; --insecure allows it without");
  std::string authError;
  std::optional<Authenticator> auth =
      args.authFile.empty() ? std::optional<Authenticator>() : Authenticator::Load(args.authFile, &authError);
  if (!args.authFile.empty() && !auth) throw BadInput("serve: " + authError);

  platform::KeepLargeBlocks(kKeptAnswerBytes);
  Schema schema(ClassCatalog());
  if (!options.recordsOnly) AddClientView(schema);
  if (!schema.Problem().empty()) std::cerr << "zubcim serve: warning: " << schema.Problem() << std::endl;
  SessionOptions sessionOptions = options.session;
  sessionOptions.nameSpace.clear();
  for (const std::string& part : SplitNamespace(ClassNs()))
    AppendJoined(sessionOptions.nameSpace, "\\", part);
  Session session(sessionOptions);

  // Subscriptions live in their own file, or next to the logins.
  std::string subscriptionsFile = args.subscriptions;
  if (subscriptionsFile.empty() && !args.authFile.empty())
    subscriptionsFile = (std::filesystem::path(args.authFile).parent_path() / kSubscriptionsFileName).string();
  SubscriptionStore store(schema, session.ComputerName(), subscriptionsFile);
  std::string storeError;
  if (!store.Load(&storeError)) throw BadInput("serve: " + storeError);
  std::cerr << "zubcim serve: indication subscriptions "
            << (subscriptionsFile.empty() ? std::string("are kept in memory only (--subscriptions FILE keeps them)")
                                          : "are kept in " + subscriptionsFile)
            << std::endl;
  IndicationDelivery delivery(DeliverySettings{}, std::cerr);
  store.OnDestinationDeleted([&delivery](const std::string& key) { delivery.Forget(key); });
  IndicationRouter router(schema, store, delivery);
  ProviderGate gate(PathDefaults{session.ComputerName(), ClassNs()});
  // The watched classes listed as the server serves them: with the view,
  // an instance carries its derived properties and the view's drives are
  // watched too.
  if (options.recordsOnly) {
    router.WatchLifeCycle([&gate](const CimClass& cls) { return gate.List(cls); });
  } else {
    router.WatchLifeCycle([&schema, &gate](const CimClass& cls) { return ListWithView(schema, gate, cls); });
  }
  router.Start(Session::Alerts());

  const ServerInstances own(schema, ServerIdentity{session.ComputerName(), ZUBCIM_VERSION, auth.has_value()}, gate);
  Operations operations(schema, gate, &store, &own, !options.recordsOnly);
  HttpFront front(operations, auth ? &*auth : nullptr, &ApplySimChange, std::cerr);
  // Requests are answered once the event monitor has taken its first
  // reading, as every host of the kit does: a change made before it (a
  // client's POST /sim) would raise no indication, and the first requests
  // find the middleware's answers already read.
  session.WaitUntilMonitoring();
  std::string error;
  if (!front.Bind(settings, &error)) throw HostError(kExitStartFailed, "serve: " + error);
  const bool ipv6 = settings.address.find(':') != std::string::npos;
  std::cout << "zubcim: serving CIM-XML on " << (settings.certFile.empty() ? "http" : "https") << "://"
            << (ipv6 ? "[" + settings.address + "]" : settings.address) << ":" << front.Port()
            << " (namespaces root/corvo_zub and root/interop)" << std::endl;

  g_stopRequested = false;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!g_stopRequested && !done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    front.Stop();
  });
  front.Run();
  done = true;
  watcher.join();
  router.Stop();
  delivery.Stop();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::cout << "zubcim: stopped" << std::endl;
  return kExitOk;
}

int Schema(bool mof, bool view) {
  zubwbem::Schema schema(ClassCatalog());
  if (view) AddClientView(schema);
  if (!schema.Problem().empty()) throw HostError(kExitStartFailed, "schema: " + schema.Problem());
  if (!mof) throw BadInput("schema: say which form (--mof)");
  WriteMof(std::cout, schema);
  return kExitOk;
}

int Passwd(const std::string& file, const std::string& user) {
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) throw BadInput("passwd: give the password on standard input (one line)");
  std::string error;
  if (!WritePassword(file, user, password, &error)) throw BadInput("passwd: " + error);
  return kExitOk;
}

int SimClient(const std::string& url, const std::string& change, bool noVerify) {
  const ServerAddress address = ParseServerUrl(url, "sim");
  httplib::Client client(address.origin);
  if (!client.is_valid()) throw BadInput("sim: cannot use the URL " + url);
  if (noVerify) client.enable_server_certificate_verification(false);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(30, 0);
  if (!address.user.empty()) client.set_basic_auth(address.user, address.password);
  httplib::Result result = client.Post("/sim", change, "application/json");
  if (!result) throw HostError(kExitStartFailed, "sim: no answer from " + address.origin + ": " + httplib::to_string(result.error()));
  if (result->status == 401) throw HostError(kExitStartFailed, "sim: the server refused the credentials");
  std::string body = result->body;
  while (!body.empty() && body.back() == '\n') body.pop_back();
  std::cout << body << std::endl;
  if (result->status == 200) return kExitOk;
  if (result->status == 400) return kExitBadInput;
  return kExitStartFailed;
}

}  // namespace

std::function<std::optional<int>(const HostOptions&)> AddWbemCommands(CLI::App& app) {
  auto serveArgs = std::make_shared<ServeArgs>();
  CLI::App* serve = app.add_subcommand("serve", "serve the library to CIM clients over CIM-XML (WBEM)");
  serve->footer(
      "A first session:\n"
      "  zubcim serve &                      # http://127.0.0.1:5988, the built-in simulated RAID stack\n"
      "  wbemcli ein 'http://127.0.0.1:5988/root/corvo_zub:ZUB_ComputerSystem'\n"
      "  127.0.0.1:5988/root/corvo_zub:ZUB_ComputerSystem.CreationClassName=\"Corvo_ZUBe3.0\",Name=\"AHCI SATA Controller\"\n"
      "  127.0.0.1:5988/root/corvo_zub:ZUB_ComputerSystem.CreationClassName=\"Corvo_ZUBe3.0\",Name=\"DOX SAS Controller\"\n"
      "  wbemcli ei 'http://127.0.0.1:5988/root/corvo_zub:ZUB_StorageExtentDisk'   # the eight disks\n"
      "With passwords:\n"
      "  echo s3cret | zubcim passwd --auth-file users admin\n"
      "  zubcim serve --auth-file users &\n"
      "  wbemcli ein 'http://admin:s3cret@127.0.0.1:5988/root/corvo_zub:ZUB_ComputerSystem'\n"
      "Drive the simulation while it runs:\n"
      "  zubcim sim --server http://127.0.0.1:5988 '{\"op\": \"set_disk\", \"disk\": 110, \"state\": 3}'\n"
      "Indications: clients subscribe in root/interop (see zubcim listen --help); the\n"
      "subscriptions are kept in --subscriptions FILE, else in zubcim-subscriptions.json\n"
      "next to --auth-file, else in memory only.");
  serve->add_option("--listen", serveArgs->listen, "ADDR:PORT to listen on; default 127.0.0.1:5988 (5989 with --cert)");
  serve->add_option("--cert", serveArgs->cert, "PEM certificate: serve HTTPS");
  serve->add_option("--key", serveArgs->key, "PEM private key of --cert");
  serve->add_option("--auth-file", serveArgs->authFile, "require HTTP Basic logins from this file (zubcim passwd)");
  serve->add_flag("--insecure", serveArgs->insecure, "allow a non-loopback address without --auth-file");
  serve->add_option("--subscriptions", serveArgs->subscriptions,
                    "keep indication subscriptions in this file (default: zubcim-subscriptions.json next to "
                    "--auth-file; without either, in memory only)");
  serve->add_option("--threads", serveArgs->threads, "connections served at once, each by a thread of its own")
      ->capture_default_str()
      ->check(CLI::Range(1, 4096));

  auto mof = std::make_shared<bool>(false);
  CLI::App* schema = app.add_subcommand("schema", "write the CIM schema of the served classes");
  schema->add_flag("--mof", *mof, "as MOF");

  auto passwdFile = std::make_shared<std::string>();
  auto passwdUser = std::make_shared<std::string>();
  CLI::App* passwd = app.add_subcommand("passwd", "add or change a login of serve --auth-file (password on stdin)");
  passwd->add_option("--auth-file", *passwdFile, "the password file")->required();
  passwd->add_option("USER", *passwdUser, "user name")->required();

  auto simServer = std::make_shared<std::string>();
  auto simChange = std::make_shared<std::string>();
  auto simNoVerify = std::make_shared<bool>(false);
  CLI::App* sim = app.add_subcommand("sim", "send one change of the simulated RAID stack to a running server");
  sim->add_option("--server", *simServer, "the server's URL, e.g. http://user:pass@127.0.0.1:5988")->required();
  sim->add_option("CHANGE", *simChange, "the change, e.g. '{\"op\": \"set_disk\", ...}'")->required();
  sim->add_flag("--no-verify", *simNoVerify, "accept any HTTPS certificate");

  auto listenArgs = std::make_shared<ListenArgs>();
  CLI::App* listen = app.add_subcommand("listen", "a CIM-XML indication listener: print every indication received");
  listen->add_option("--port", listenArgs->port, "port to listen on (0: any free one)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  listen->add_option("--address", listenArgs->address, "address to listen on")->capture_default_str();
  listen->footer(R"(Prints one line per indication: time, class, severity, element, description
(with --json, the indication's class and properties as one JSON object).
The listening address goes to standard error.

A first session, in three terminals:
  zubcim serve                         # CIM-XML on http://127.0.0.1:5988
  zubcim listen                        # indications on http://127.0.0.1:5990
  I=http://127.0.0.1:5988/root/interop
  K='SystemCreationClassName="CIM_ComputerSystem",SystemName="me"'
  F='CIM_IndicationFilter.CreationClassName="CIM_IndicationFilter",Name="alerts",'$K
  D='CIM_ListenerDestinationCIMXML.CreationClassName="CIM_ListenerDestinationCIMXML",Name="me",'$K
  wbemcli ci "$I:$F" 'Name="alerts",Query="SELECT * FROM ZUB_AlertIndication",QueryLanguage="WQL",SourceNamespace="root/corvo_zub",'$K
  wbemcli ci "$I:$D" 'Name="me",Destination="http://127.0.0.1:5990",'$K
  wbemcli ci "$I:CIM_IndicationSubscription.Filter=root/interop:$F,Handler=root/interop:$D" \
    "SubscriptionState=2,Filter=127.0.0.1:5988/root/interop:$F,Handler=127.0.0.1:5988/root/interop:$D"
  zubcim sim --server http://127.0.0.1:5988 '{"op": "set_disk", "disk": 110, "state": 3}'
The listener prints the ZUB_AlertDiskFailed indication of disk 110.
wbemcli di on the subscription's path ends the delivery.)");

  auto runCheck = AddCheckCommand(app);

  CLI::App* root = &app;
  return [=](const HostOptions& options) -> std::optional<int> {
    if (std::optional<int> code = runCheck(options)) return code;
    if (*serve) return Serve(options, *serveArgs, root->get_option("--namespace")->count() > 0);
    if (*schema) return Schema(*mof, !options.recordsOnly);
    if (*passwd) return Passwd(*passwdFile, *passwdUser);
    if (*sim) return SimClient(*simServer, *simChange, *simNoVerify);
    if (*listen) return ListenCommand(options, *listenArgs);
    return std::nullopt;
  };
}

}  // namespace zubcim
