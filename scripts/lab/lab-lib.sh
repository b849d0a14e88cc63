# The virtual lab: an isolated network with a "PC" side, where the programs run, and an
# "instrument" side, where the simulated instruments answer. The two are joined only by
# two veth pairs, so nothing sent in the lab can leave it.
#
#   PC side                    instrument side
#   pc0 192.168.10.1/24 <----> sa0 (instrument addresses on 192.168.10.0/24)
#   pc1 10.20.0.1/24    <----> sb0 (instrument addresses on 10.20.0.0/24)
#
# As root the two sides are named network namespaces (ip netns). Unprivileged, the calling
# script re-runs itself in a user + network namespace (the PC side) and the instrument side
# is a child network namespace held by a sleeping process.
#
# After lab_up:   lab_pc CMD...    runs CMD on the PC side
#                 lab_inst CMD...  runs CMD on the instrument side
#                 LAB_INST_EXEC    the same prefix as a string, for programs that start sims

LAB_ID="${LAB_ID:-$$}"
LAB_MODE=""

lab_require_namespaces() {
    if [ "$(id -u)" -eq 0 ] && [ -z "${LAB_IN_USERNS:-}" ]; then
        LAB_MODE=netns
        return 0
    fi
    if [ -n "${LAB_IN_USERNS:-}" ]; then
        LAB_MODE=userns
        return 0
    fi
    if ! unshare --user --map-root-user --net true 2>/dev/null; then
        cat >&2 <<'MSG'
The virtual lab needs an isolated network namespace, and this system allows neither.
Either run the command as root (sudo), or allow unprivileged user namespaces:
  sudo sysctl -w kernel.unprivileged_userns_clone=1        (Debian)
  sudo sysctl -w kernel.apparmor_restrict_unprivileged_userns=0   (Ubuntu 24.04+)
MSG
        return 1
    fi
    # Re-run the calling script inside a user + network namespace.
    exec env LAB_IN_USERNS=1 unshare --user --map-root-user --net --fork --kill-child -- "$@"
}

lab_pc() {
    if [ "$LAB_MODE" = netns ]; then
        ip netns exec "zlab${LAB_ID}pc" "$@"
    else
        "$@"
    fi
}

lab_inst() {
    if [ "$LAB_MODE" = netns ]; then
        ip netns exec "zlab${LAB_ID}in" "$@"
    else
        nsenter --target "$LAB_HOLDER" --net --preserve-credentials -- "$@"
    fi
}

lab_up() {
    if [ "$LAB_MODE" = netns ]; then
        ip netns add "zlab${LAB_ID}pc"
        ip netns add "zlab${LAB_ID}in"
        ip -n "zlab${LAB_ID}pc" link add pc0 type veth peer name sa0 netns "zlab${LAB_ID}in"
        ip -n "zlab${LAB_ID}pc" link add pc1 type veth peer name sb0 netns "zlab${LAB_ID}in"
        LAB_INST_EXEC="ip netns exec zlab${LAB_ID}in"
    else
        unshare --net sleep infinity &
        LAB_HOLDER=$!
        sleep 0.2
        ip link add pc0 type veth peer name sa0 netns "$LAB_HOLDER"
        ip link add pc1 type veth peer name sb0 netns "$LAB_HOLDER"
        LAB_INST_EXEC="nsenter --target $LAB_HOLDER --net --preserve-credentials --"
    fi
    lab_pc ip link set lo up
    lab_pc ip addr add 192.168.10.1/24 dev pc0
    lab_pc ip addr add 10.20.0.1/24 dev pc1
    lab_pc ip link set pc0 up
    lab_pc ip link set pc1 up
    lab_inst ip link set lo up
    lab_inst ip link set sa0 up
    lab_inst ip link set sb0 up
    export LAB_INST_EXEC LAB_ID
}

# Gives the instrument side one more address, so that an instrument can be reached there.
lab_inst_addr() { # addr/prefix dev
    lab_inst ip addr add "$1" dev "$2" 2>/dev/null || true
}

# Adds every instrument address of an instrument file on the instrument side.
lab_inst_addrs_from() { # file
    local ip="" iface="" line
    while IFS= read -r line; do
        case "$line" in
        \[*) ip=""; iface="" ;;
        ip=*) ip="${line#ip=}" ;;
        iface=*) iface="${line#iface=}" ;;
        esac
        if [ -n "$ip" ] && [ -n "$iface" ]; then
            lab_inst_addr "$ip/24" "$iface"
            ip=""
        fi
    done < "$1"
}

lab_down() {
    if [ -n "${LAB_SIM_PIDS:-}" ]; then
        kill $LAB_SIM_PIDS 2>/dev/null || true
    fi
    if [ "$LAB_MODE" = netns ]; then
        # Killing what still runs inside, then the namespaces themselves.
        for ns in "zlab${LAB_ID}pc" "zlab${LAB_ID}in"; do
            ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
            ip netns del "$ns" 2>/dev/null || true
        done
    elif [ -n "${LAB_HOLDER:-}" ]; then
        kill "$LAB_HOLDER" 2>/dev/null || true
    fi
}
