#!/system/bin/sh
# df: toybox's df, unless the phone was told to report a given free and total storage; then
# one line in the 1K-block columns of Android's df, whatever the arguments.
report=/system/storage
if [ ! -f "$report" ]; then
    exec /system/bin/toybox df "$@"
fi
# The figures come worked out: mksh, like Android's, does 32-bit arithmetic.
total_blocks=0
used_blocks=0
free_blocks=0
percent=0
while IFS='=' read -r key value; do
    case $key in
    total_blocks) total_blocks=$value ;;
    used_blocks) used_blocks=$value ;;
    free_blocks) free_blocks=$value ;;
    percent) percent=$value ;;
    esac
done < "$report"
printf '%-16s %10s %10s %10s %4s %s\n' Filesystem 1K-blocks Used Available Use% 'Mounted on'
printf '%-16s %10s %10s %10s %4s %s\n' /dev/fuse "$total_blocks" "$used_blocks" "$free_blocks" \
    "$percent%" /storage/emulated
