#!/usr/bin/env bash
# Checks zubcim serve with Debian's wbemcli, the way a person would use it:
# starts the server on a free loopback port (with a password file) on the
# built-in simulated RAID stack and checks what wbemcli prints. One line per
# check; a class that joins the catalogue adds its own lines.
#   scripts/wbemcli-check.sh [BUILD_DIR]       (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
zubcim="$build/bin/zubcim"
command -v wbemcli >/dev/null || { echo "wbemcli-check: wbemcli is not installed (sblim-wbemcli)" >&2; exit 1; }

work=$(mktemp -d)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# start NAME ARGS...: zubcim serve on a free loopback port; sets $server and $port.
start() {
  local name=$1
  shift
  "$zubcim" serve --listen 127.0.0.1:0 "$@" >"$work/$name.out" 2>"$work/$name.log" &
  server=$!
  servers+=("$server")
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's|.*https\{0,1\}://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/$name.out")
    [ -n "$port" ] && return 0
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  echo "wbemcli-check: the server did not start:" >&2
  cat "$work/$name.log" >&2
  exit 1
}

echo 's3cret' | "$zubcim" passwd --auth-file "$work/users" zubadmin
start http --auth-file "$work/users"

url="http://zubadmin:s3cret@127.0.0.1:$port"
ns="$url/root/corvo_zub"
disk() { echo "$ns:ZUB_StorageExtentDisk.CreationClassName=\"ZUB_StorageExtentDisk\",DeviceID=\"$1\",SystemCreationClassName=\"Corvo_ZUBe3.0\",SystemName=\"Disk_$1\""; }
system() { echo "$ns:ZUB_ComputerSystem.CreationClassName=\"Corvo_ZUBe3.0\",Name=\"$1\""; }

passed=0
failed=0
# check NAME LINES PATTERN -- COMMAND...: succeeds, prints LINES lines (- for
# any number) and a line matching PATTERN (empty: no pattern).
check() {
  local name=$1 lines=$2 pattern=$3
  shift 4
  local out rc=0
  out=$("$@" 2>&1) || rc=$?
  local count
  count=$(printf '%s' "$out" | grep -c '' || true)
  if [ "$rc" -ne 0 ] || { [ "$lines" != - ] && [ "$count" -ne "$lines" ]; } ||
     { [ -n "$pattern" ] && ! grep -qE -- "$pattern" <<<"$out"; }; then
    echo "FAIL $name (exit $rc, $count lines, wanted ${lines} matching '$pattern'):"; echo "$out" | head -20
    failed=$((failed + 1))
  else
    echo "ok   $name"; passed=$((passed + 1))
  fi
}
# refused NAME PATTERN -- COMMAND...: fails (wbemcli exit 16) saying PATTERN.
refused() {
  local name=$1 pattern=$2
  shift 3
  local out rc=0
  out=$("$@" 2>&1) || rc=$?
  if [ "$rc" -eq 0 ] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAIL $name (exit $rc, wanted an error matching '$pattern'):"; echo "$out" | head -20
    failed=$((failed + 1))
  else
    echo "ok   $name"; passed=$((passed + 1))
  fi
}

# The built-in topology: two controllers, four disks each (110-113, 210-213).
check "ein disks"              8 '^127\.0\.0\.1:[0-9]+/root/corvo_zub:ZUB_StorageExtentDisk\.CreationClassName="ZUB_StorageExtentDisk",DeviceID="110",' -- wbemcli ein "$ns:ZUB_StorageExtentDisk"
check "ein systems"            2 'Name="DOX SAS Controller"$' -- wbemcli ein "$ns:ZUB_ComputerSystem"
check "ein via CIM_StorageExtent" 10 'DeviceID="213"' -- wbemcli ein "$ns:CIM_StorageExtent"
check "ei disks"               8 'SerialNumber="WD-WCC2EAK10004",AvailableForPool=FALSE' -- wbemcli ei "$ns:ZUB_StorageExtentDisk"
check "ei systems"             2 'Dedicated=' -- wbemcli ei "$ns:ZUB_ComputerSystem"
check "gi disk"                1 ',CreationClassName="ZUB_StorageExtentDisk",DeviceID="212",.*BlockSize=,.*DiskUsage=2,.*AvailableForPool=TRUE' -- wbemcli gi "$(disk 212)"
check "gi disk, two properties" 1 ' DiskSize=1000204886016,Model="SEAGATE ST1000NM0023"$' -- wbemcli gi "$(disk 212)" DiskSize,Model
check "gi system"              1 'Name="AHCI SATA Controller"' -- wbemcli gi "$(system 'AHCI SATA Controller')"
check "ecn"                    - ':ZUB_StorageExtentDisk$' -- wbemcli ecn "$ns"
check "ecn interop"            - ':ZUB_IndicationFilter$' -- wbemcli ecn "$url/root/interop"
check "ecn interop"            - ':ZUB_RegisteredProfile$' -- wbemcli ecn "$url/root/interop"
check "gc system"              1 ':ZUB_ComputerSystem InstanceID=,.*,Name=,.*,CreationClassName=,NameFormat=,.*,Dedicated=,' -- wbemcli gc "$ns:ZUB_ComputerSystem"
check "gc keys"                - '^-Name#=$' -- wbemcli gc -nl -t "$ns:ZUB_ComputerSystem"
check "ai system"              - 'ZUB_SoftwareIdentity\.InstanceID="ZUBe:CIMProvider"' -- wbemcli ai "$(system 'AHCI SATA Controller')"
check "ain disk"               - 'ZUB_AlarmDevice\.CreationClassName="ZUB_AlarmDevice",DeviceID="0120",' -- wbemcli ain "$(disk 110)"
check "ri disk"                - ':ZUB_AssociatedAlarm\.Antecedent=' -- wbemcli ri "$(disk 110)"
check "rin system"             - ':ZUB_ElementSoftwareIdentity\.Antecedent=' -- wbemcli rin "$(system 'DOX SAS Controller')"
check "ei profiles"            8 'InstanceID="CIM:2",.*RegisteredOrganization=2,' -- wbemcli ei "$url/root/interop:ZUB_RegisteredProfile"
check "ain profile"            - '/root/interop:ZUB_RegisteredProfile\.InstanceID="SNIA:6"$' -- wbemcli ain "$url/root/interop:ZUB_RegisteredProfile.InstanceID=\"SNIA:0\""
check "ei software"            4 'InstanceID="ZUBe:ABRU2",' -- wbemcli ei "$ns:ZUB_SoftwareIdentity"
check "cm SetAlarmIndicator"   1 'SetAlarmIndicator: 0$' -- wbemcli cm "$ns:ZUB_AlarmDevice.CreationClassName=\"ZUB_AlarmDevice\",DeviceID=\"0120\",SystemCreationClassName=\"CIM_AlarmDevice\",SystemName=\"Corvo_ZUBe3.0\"" 'SetAlarmIndicator.State=2'
# Ports: the SATA side in the ATA classes, the SAS side in the SCSI classes.
daport() { echo "$ns:ZUB_DAPort.CreationClassName=\"ZUB_DAPort\",DeviceID=\"$1\",SystemCreationClassName=\"Port_$1\",SystemName=\"Corvo_ZUBe3.0\""; }
check "ein ATA logical ports"  4 'ZUB_ATALogicalPort\..*DeviceID="133"' -- wbemcli ein "$ns:ZUB_ATALogicalPort"
check "ein via CIM_LogicalPort" 10 'ZUB_SCSILogicalPort\..*DeviceID="233"' -- wbemcli ein "$ns:CIM_LogicalPort"
check "ei DA ports"            2 'DeviceID="230",.*Caption="SAS Port",.*ProtocolName="SCSI"' -- wbemcli ei "$ns:ZUB_DAPort"
check "ein via CIM_ProtocolEndpoint" 10 'Name="SCSI_DAPort_230"' -- wbemcli ein "$ns:CIM_ProtocolEndpoint"
# Associations: a system's endpoints, port controller and devices; a DA
# port's endpoints and system.
check "ai system, devices"     11 'ZUB_AlarmDevice\.' -- wbemcli ai -ac ZUB_SystemDevice "$(system 'AHCI SATA Controller')"
check "ain system, endpoints"  5 'Name="SATA_Logical_133"' -- wbemcli ain -ac ZUB_HostedAccessPoint "$(system 'AHCI SATA Controller')"
check "ain system, controller" 1 'ZUB_PortController\..*DeviceID="100"' -- wbemcli ain -ac ZUB_ConcreteIdentity "$(system 'AHCI SATA Controller')"
check "ain DA port"            3 'Name="SATA_Logical_130"' -- wbemcli ain "$(daport 130)"
check "rin system, devices"    11 'ZUB_SystemDevice\.GroupComponent=.*ZUB_StorageVolume' -- wbemcli rin -arc ZUB_SystemDevice "$(system 'DOX SAS Controller')"
refused "cm unknown method"    'CIM_ERR_METHOD_NOT_FOUND' -- wbemcli cm "$(system 'AHCI SATA Controller')" 'GetSupportedSizes.ElementType=2'
# A volume's life with wbemcli alone: sizes, a goal setting, creation from two
# disks (by DeviceID: wbemcli splits reference arrays with several keys
# wrongly), listing, deletion.
pool="$ns:ZUB_StoragePool.InstanceID=\"200\""
service="$ns:ZUB_StorageConfigurationService.CreationClassName=\"ZUB_StorageConfigurationService\",Name=\"ZUB_StorageConfigurationService_DOX SAS Controller\",SystemCreationClassName=\"Corvo_ZUBe3.0\",SystemName=\"DOX SAS Controller\""
check "ei pool"                1 'PoolID="Primordial_200"' -- wbemcli ei "$ns:ZUB_StoragePool"
check "cm GetSupportedSizes"   1 'GetSupportedSizes: 0, Sizes \(uint64\): 1000204886016,2000409772032$' -- wbemcli cm "$pool" 'GetSupportedSizes.ElementType=2'
check "cm CreateSetting"       1 'CreateSetting: 0, NewSetting \(reference\): .*InstanceID="Generated_PrimordialSetting_1"' -- wbemcli cm "$ns:ZUB_StorageCapabilitiesPrimordial.InstanceID=\"200\"" 'CreateSetting.SettingType=3'
check "cm create volume"       1 'CreateOrModifyElementFromElements: 0, .*DeviceID="Fresh_1"' -- wbemcli cm "$service" 'CreateOrModifyElementFromElements.ElementName="Fresh",ElementType=2,Goal=root/corvo_zub:ZUB_StorageSettingPrimordial.InstanceID="Generated_PrimordialSetting_1",InElements=root/corvo_zub:ZUB_StorageExtentDisk.DeviceID="212",root/corvo_zub:ZUB_StorageExtentDisk.DeviceID="213"'
check "ein volumes"            3 'DeviceID="Fresh_1"' -- wbemcli ein "$ns:ZUB_StorageVolume"
check "cm delete volume"       1 'ReturnToStoragePool: 0' -- wbemcli cm "$service" 'ReturnToStoragePool.TheElement=root/corvo_zub:ZUB_StorageVolume.CreationClassName="ZUB_StorageVolume",DeviceID="Fresh_1",SystemCreationClassName="Corvo_ZUBe3.0",SystemName="Volume_1"'
check "ein volumes after"      2 'DeviceID="Mirror_250"' -- wbemcli ein "$ns:ZUB_StorageVolume"
refused "gi missing disk"      'CIM_ERR_NOT_FOUND' -- wbemcli gi "$(disk 999)"
refused "ei unknown class"     'CIM_ERR_INVALID_CLASS.*ZUB_NoSuchClass' -- wbemcli ei "$ns:ZUB_NoSuchClass"
refused "ei unknown namespace" 'CIM_ERR_INVALID_NAMESPACE' -- wbemcli ei "$url/root/cimv2:ZUB_ComputerSystem"
refused "wrong password"       'Invalid username/password' -- wbemcli ein "http://zubadmin:wrong@127.0.0.1:$port/root/corvo_zub:ZUB_ComputerSystem"
refused "no password"          'Username/password required' -- wbemcli ein "http://127.0.0.1:$port/root/corvo_zub:ZUB_ComputerSystem"
refused "malformed request"    'HTTP response code said error' -- wbemcli gi "$ns:ZUB_StorageExtentDisk.DeviceID=\"a&b <c>\""
# Indications: zubcim listen on a free port, a subscription made with
# wbemcli ci (filter, destination, the subscription joining them), then the
# disk failure below reaches the listener.
"$zubcim" listen --port 0 >"$work/listen.out" 2>"$work/listen.err" &
servers+=("$!")
listen_port=""
for _ in $(seq 100); do
  listen_port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/listen.err")
  [ -n "$listen_port" ] && break
  sleep 0.1
done
interop="$url/root/interop"
keys='SystemCreationClassName="CIM_ComputerSystem",SystemName="checkhost"'
filter='CIM_IndicationFilter.CreationClassName="CIM_IndicationFilter",Name="zubAlerts",'$keys
dest='CIM_ListenerDestinationCIMXML.CreationClassName="CIM_ListenerDestinationCIMXML",Name="zubListener",'$keys
subscription="CIM_IndicationSubscription.Filter=root/interop:$filter,Handler=root/interop:$dest"
refs="Filter=127.0.0.1:$port/root/interop:$filter,Handler=127.0.0.1:$port/root/interop:$dest"
check "listen started"         1 '^[0-9]+$' -- echo "$listen_port"
check "ci filter"              1 '/root/interop:CIM_IndicationFilter\..*Name="zubAlerts"' -- wbemcli ci "$interop:$filter" 'CreationClassName="CIM_IndicationFilter",Name="zubAlerts",'"$keys"',Query="SELECT * FROM ZUB_AlertIndication",QueryLanguage="WQL",SourceNamespace="root/corvo_zub"'
check "ci destination"         1 'CIM_ListenerDestinationCIMXML\..*Name="zubListener"' -- wbemcli ci "$interop:$dest" 'CreationClassName="CIM_ListenerDestinationCIMXML",Name="zubListener",'"$keys"',Destination="http://127.0.0.1:'"$listen_port"'",PersistenceType=3'
check "ci subscription"        1 'CIM_IndicationSubscription\.Filter=' -- wbemcli ci "$interop:$subscription" "SubscriptionState=2,$refs"
check "ein subscriptions"      1 'Handler=.*Name="zubListener"' -- wbemcli ein "$interop:CIM_IndicationSubscription"
refused "ci filter twice"      'CIM_ERR_ALREADY_EXISTS' -- wbemcli ci "$interop:$filter" 'CreationClassName="CIM_IndicationFilter",Name="zubAlerts",'"$keys"',Query="SELECT * FROM ZUB_AlertIndication",QueryLanguage="WQL"'
refused "ci bad query"         'CIM_ERR_INVALID_QUERY' -- wbemcli ci "$interop:${filter/zubAlerts/other}" 'CreationClassName="CIM_IndicationFilter",Name="other",'"$keys"',Query="SELECT Name FROM ZUB_AlertIndication",QueryLanguage="WQL"'
refused "di filter in use"     'CIM_ERR_FAILED' -- wbemcli di "$interop:$filter"
# The simulation changes while the server runs.
check "sim: disk 110 fails"    1 '"ok": ?true' -- "$zubcim" sim --server "$url" '{"op": "set_disk", "disk": 110, "state": 3}'
check "gi failed disk"         1 'DiskState=3' -- wbemcli gi "$(disk 110)" DiskState
# listened WHAT PATTERN: the listener prints a line matching PATTERN within a minute.
listened() {
  for _ in $(seq 600); do
    if grep -qE -- "$2" "$work/listen.out"; then echo "ok   $1"; passed=$((passed + 1)); return; fi
    sleep 0.1
  done
  echo "FAIL $1 (no line matching '$2'):"; head -20 "$work/listen.out"
  failed=$((failed + 1))
}
listened "listen: disk 110 failed" '^[0-9]{14}\.[0-9]{6}\+000  ZUB_AlertDiskFailed  critical  //[^ ]*/root/corvo_zub:ZUB_StorageExtentDisk\..*DeviceID="110".*  Disk Failed$'
check "di subscription"        0 '' -- wbemcli di "$interop:$subscription"
check "ein no subscriptions"   0 '' -- wbemcli ein "$interop:CIM_IndicationSubscription"
check "di destination"         0 '' -- wbemcli di "$interop:$dest"

# HTTPS, with a certificate made here.
if openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 \
     -subj /CN=127.0.0.1 2>/dev/null; then
  start https --cert "$work/cert.pem" --key "$work/key.pem"
  check "https ein systems"    2 'Name="AHCI SATA Controller"$' -- wbemcli -noverify ein "https://127.0.0.1:$port/root/corvo_zub:ZUB_ComputerSystem"
else
  echo "FAIL no certificate could be made (openssl)"; failed=$((failed + 1))
fi

for pid in "${servers[@]}"; do
  kill "$pid"
  wait "$pid" || { echo "FAIL a server did not stop cleanly on SIGTERM"; failed=$((failed + 1)); }
done
servers=()
grep -q 'EnumerateInstances ZUB_StorageExtentDisk http=200 cim=0' "$work/http.log" ||
  { echo "FAIL no request log line"; failed=$((failed + 1)); }
echo "wbemcli: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
