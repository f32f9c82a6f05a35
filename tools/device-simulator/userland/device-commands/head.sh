#!/system/bin/sh
# head as toybox had it before 0.7.5 (Android 7 and 8): lines only. -c is refused the way that
# toybox refused an unknown option; everything else is toybox's head.
awaiting_count=
for argument in "$@"; do
    if [ -n "$awaiting_count" ]; then
        awaiting_count=
        continue
    fi
    case $argument in
    --) break ;;
    -?*)
        letters=${argument#-}
        while [ -n "$letters" ]; do
            case $letters in
            c*)
                echo "head: Unknown option $letters" >&2
                exit 1
                ;;
            n)
                awaiting_count=1
                break
                ;;
            n*) break ;;
            esac
            letters=${letters#?}
        done
        ;;
    esac
done
exec /system/bin/toybox head "$@"
