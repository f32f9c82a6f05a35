#!/system/bin/sh
# find as toybox had it before 0.8.1 (Android 7 to 10): no -printf, refused as that toybox refused
# an unknown action. Before 0.7.6 (Android 7 and 8) "-exec … {} +" also gathered every path into
# one command of up to 16 MiB, beyond what the kernel takes (ARG_MAX), so a large folder failed
# with E2BIG and its command never ran. Everything else is toybox's find.
state=search
for argument in "$@"; do
    case $state in
    search)
        if [ "$argument" = -printf ]; then
            echo "find: bad arg '-printf'" >&2
            exit 1
        elif [ "$argument" = -exec ] || [ "$argument" = -execdir ]; then
            state=command
        else
            search[${#search[*]}]=$argument
        fi
        ;;
    command)
        if [ "$argument" = '{}' ]; then
            state=curly
        else
            command[${#command[*]}]=$argument
        fi
        ;;
    curly)
        [ "$argument" = + ] && state=plus
        break
        ;;
    esac
done
release=$(getprop ro.build.version.release)
if [ $state = plus ] && [ "${release%%.*}" -lt 9 ]; then
    # The kernel counts each argument with its terminating zero and its pointer.
    size=$(/system/bin/toybox find "${search[@]}" -printf '12345678%p\0' | /system/bin/toybox wc -c)
    for word in "${command[@]}"; do
        size=$((size + ${#word} + 9))
    done
    if [ "$size" -gt "$(/system/bin/toybox getconf ARG_MAX)" ]; then
        echo "find: exec ${command[0]}: Argument list too long" >&2
        exit 1
    fi
fi
exec /system/bin/toybox find "$@"
