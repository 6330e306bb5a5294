# Sourced by the benchmarks that read the tick log of show_window_bench
# ("tick TIMER MICROSECONDS WAITED", and "pass TIMER MICROSECONDS FILE"
# where a lane took a new picture; the clock is the monotonic one, WAITED
# the show thread's time on the run queue so far).
#
# tick_lateness LOG...: one line "all LATE NET" for every tick of the logs
# (the first of each timer in a log aside), and a line "near LATE NET" for
# those that come within NEAR_MS (2000) ms after a lane took a picture whose
# name holds "large". LATE is in milliseconds: the tick's interval beyond its
# timer's own (50 ms for Timer1, 30 ms for Timer2), 0 for a tick that came
# early. NET is LATE less the time the show's thread waited for a processor
# in that interval (the share of a busy machine), at least 0.
tick_lateness() {
    local log
    for log in "$@"; do
        awk -v near="${NEAR_MS:-2000}" '
            $1 == "pass" && index($4, "large") { loads[++n] = $3 }
            $1 == "tick" { t[++m] = $2; us[m] = $3; waited[m] = $4 }
            END {
                for (i = 1; i <= m; i++) {
                    if (!(t[i] in prev)) { prev[t[i]] = us[i]; prevWaited[t[i]] = waited[i]; continue }
                    late = (us[i] - prev[t[i]]) / 1000 - (t[i] == 1 ? 50 : 30)
                    net = late - (waited[i] - prevWaited[t[i]]) / 1000
                    prev[t[i]] = us[i]
                    prevWaited[t[i]] = waited[i]
                    if (late < 0) late = 0
                    if (net < 0) net = 0
                    print "all", late, net
                    for (k = 1; k <= n; k++)
                        if (us[i] >= loads[k] && us[i] <= loads[k] + near * 1000) { print "near", late, net; break }
                }
            }' "$log"
    done
}

# large_loads LOG...: how many times a lane took a picture whose name holds "large".
large_loads() {
    cat "$@" | awk '$1 == "pass" && index($4, "large") { n++ } END { print n + 0 }'
}

# lateness_summary KIND [net]: from tick_lateness's lines on standard input,
# the ticks of KIND (all, near), by LATE or with net by NET: "N ticks, late
# by median M ms, 99th percentile P ms, latest L ms, over 10 ms: C".
lateness_summary() {
    awk -v kind="$1" -v column=$([ "${2:-}" = net ] && echo 3 || echo 2) '$1 == kind { print $column }' \
        | sort -g | awk '
        { a[NR] = $1; if ($1 > 10) over++ }
        function q(p) { return a[int(p * (NR - 1)) + 1] }
        END {
            if (NR == 0) { print "no ticks"; exit }
            printf "%d ticks, late by median %.2f ms, 99th percentile %.2f ms, latest %.2f ms, over 10 ms: %d\n",
                NR, q(0.5), q(0.99), a[NR], over + 0
        }'
}
