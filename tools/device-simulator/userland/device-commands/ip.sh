#!/system/bin/sh
# ip: iproute2's "ip address" for the phone's interfaces: lo, and wlan0 while the phone has
# Wi-Fi (its address is in /system/wifi). Android's ip knows more objects; this phone has none.
family=
oneline=false
while [ $# -gt 0 ]; do
    case $1 in
    -4) family=inet ;;
    -6) family=inet6 ;;
    -0) family=link ;;
    -f | -family)
        if [ $# -lt 2 ]; then
            echo 'Command line is not complete. Try option "help"' >&2
            exit 255
        fi
        family=$2
        shift
        ;;
    -o | -oneline) oneline=true ;;
    -*)
        printf 'Option "%s" is unknown, try "ip -help".\n' "$1" >&2
        exit 255
        ;;
    *) break ;;
    esac
    shift
done
case $family in
'' | inet | inet6 | link) ;;
*)
    printf 'Error: argument "%s" is wrong: invalid address family\n' "$family" >&2
    exit 255
    ;;
esac
case ${1-} in
a | ad | add | addr | addre | addres | address) shift ;;
'')
    echo 'Usage: ip [ OPTIONS ] OBJECT { COMMAND | help }' >&2
    exit 255
    ;;
*)
    printf 'Object "%s" is unknown, try "ip help".\n' "$1" >&2
    exit 1
    ;;
esac
case ${1-show} in
s | sh | sho | show | l | li | lis | list | ls | lst) [ $# -gt 0 ] && shift ;;
*)
    printf 'Command "%s" is unknown, try "ip address help".\n' "$1" >&2
    exit 255
    ;;
esac
device=
while [ $# -gt 0 ]; do
    [ "$1" = dev ] && shift
    if [ -n "$device" ] || [ $# -eq 0 ]; then
        printf 'Error: either "dev" is duplicate, or "%s" is a garbage.\n' "${1-dev}" >&2
        exit 255
    fi
    device=$1
    shift
done

address=
prefix=
broadcast=
if [ -f /system/wifi ]; then
    while IFS='=' read -r key value; do
        case $key in
        address) address=$value ;;
        prefix) prefix=$value ;;
        broadcast) broadcast=$value ;;
        esac
    done < /system/wifi
fi
known=false
case $device in
'' | lo) known=true ;;
wlan0) [ -n "$address" ] && known=true ;;
esac
if ! $known; then
    printf 'Device "%s" does not exist.\n' "$device" >&2
    exit 1
fi

# One interface: its header and link line, then the addresses of the family asked for; with
# -o each address on one line. An interface without such addresses is left out, as ip does.
# interface INDEX NAME FLAGS DETAILS LINK [inet LINE]... [inet6 LINE]...
interface() {
    index=$1 name=$2 flags=$3 details=$4 link=$5
    shift 5
    if [ -z "$family" ] || [ "$family" = link ]; then
        if $oneline; then
            printf '%s: %s: %s %s\\    %s\n' "$index" "$name" "$flags" "$details" "$link"
        else
            printf '%s: %s: %s %s\n    %s\n' "$index" "$name" "$flags" "$details" "$link"
        fi
        header=false
    else
        header=true
    fi
    while [ $# -ge 2 ]; do
        if [ -z "$family" ] || [ "$family" = "$1" ]; then
            if $oneline; then
                printf '%s: %s    %s %s\\       valid_lft forever preferred_lft forever\n' \
                    "$index" "$name" "$1" "$2"
            else
                if $header; then
                    printf '%s: %s: %s %s\n' "$index" "$name" "$flags" "$details"
                    header=false
                fi
                printf '    %s %s\n       valid_lft forever preferred_lft forever\n' "$1" "$2"
            fi
        fi
        shift 2
    done
}

if [ -z "$device" ] || [ "$device" = lo ]; then
    interface 1 lo '<LOOPBACK,UP,LOWER_UP>' \
        'mtu 65536 qdisc noqueue state UNKNOWN group default qlen 1000' \
        'link/loopback 00:00:00:00:00:00 brd 00:00:00:00:00:00' \
        inet '127.0.0.1/8 scope host lo' inet6 '::1/128 scope host '
fi
if [ -n "$address" ] && { [ -z "$device" ] || [ "$device" = wlan0 ]; }; then
    interface 30 wlan0 '<BROADCAST,MULTICAST,UP,LOWER_UP>' \
        'mtu 1500 qdisc mq state UP group default qlen 3000' \
        'link/ether 02:00:00:00:00:00 brd ff:ff:ff:ff:ff:ff' \
        inet "$address/$prefix brd $broadcast scope global wlan0" \
        inet6 'fe80::ff:fe00:0/64 scope link '
fi
