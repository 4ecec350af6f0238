# Prints the table of bench/gui_scale from the raw lines of its runs (the
# file of gui_scale.sh --raw): medians per side, store size and step.
#
#   awk -f table.awk -v runs=3 -v limit=600 -v sides="before after" -v devlist=16,128,1024 \
#       [-v before=REV -v after=REV -v date=... -v cores=... -v l0=... -v l1=... -v screen=...] RAW
function add(side, dev, key, value) {
    n[side, dev, key]++; v[side, dev, key, n[side, dev, key]] = value
    if (!((dev, key) in seen)) { seen[dev, key] = 1; order[dev, ++count[dev]] = key }
}
# The median; a run over the limit counts as longer than any, and a run
# that ended before the step (at an earlier step's limit) longer still.
function median(side, dev, key,    m, i, j, t, a) {
    m = n[side, dev, key]
    if (m == 0) return ""
    for (i = 1; i <= m; i++) a[i] = v[side, dev, key, i]
    for (; m < runs; m++) a[m + 1] = 2e12
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
}
function ms(x) {
    if (x == "") return "—"
    if (x >= 3e12) return "never settled"
    if (x >= 2e12) return "not reached"
    if (x >= 1e12) return ">" limit " s"
    if (x == -1) return "n/a"
    return x >= 1000 ? sprintf("%.2f s", x / 1000) : sprintf("%.0f ms", x)
}
function cell(side, dev, key,    t, s) {
    if (key ~ /^cpu /) {
        t = median(side, dev, key)
        return t == "" ? "—" : t >= 2e12 ? "not reached" : sprintf("%.1f %%", t)
    }
    if (key ~ /^rss /) {
        t = median(side, dev, key)
        return t == "" ? "—" : t >= 2e12 ? "not reached" : sprintf("%.0f MB", t / 1024)
    }
    t = median(side, dev, key " time"); s = median(side, dev, key " stall")
    if (t == "" || t >= 1e12 || t == -1 || s == "" || s >= 1e12) return ms(t)
    return ms(t) " (" ms(s) ")"
}
# "# <side> (<revision>) <devices> devices, run <n>" starts a run.
$1 == "#" { side = $2; for (i = 3; i <= NF; i++) if ($i == "devices,") dev = $(i - 1); next }
$1 == "info" || $1 == "done" || $1 == "failed" { next }
{
    for (i = NF; i >= 1; i--) $(i + 2) = $i
    $1 = side; $2 = dev; kind = $3
    if (kind == "start") add(side, dev, "start time", $4)
    else if (kind == "answers" && $4 == "unsettled") { add(side, dev, "answers time", 3e12); add(side, dev, "answers stall", $5) }
    else if (kind == "answers") { add(side, dev, "answers time", $4); add(side, dev, "answers stall", $5) }
    else if (kind == "rss" && $4 != "now") add(side, dev, "rss " $4, $5)
    else if (kind == "cpu") add(side, dev, "cpu " $4, $5)
    else if (kind == "step") {
        name = $4; for (i = 5; i < NF - 1; i++) name = name " " $i
        if ($NF == ">limit" || $NF == "n/a") { name = name (NF > 5 ? " " $(NF - 1) : "");
            sub(/^ /, "", name); add(side, dev, name " time", $NF == "n/a" ? -1 : 1e12); add(side, dev, name " stall", $NF == "n/a" ? -1 : 1e12) }
        else { add(side, dev, name " time", $(NF - 1)); add(side, dev, name " stall", $NF) }
    }
}
END {
    goal["start"] = "< 2 s (empty store < 1 s)"; goal["answers"] = "—"
    goal["rss start"] = "< 300 MB"; goal["rss pages"] = "< 300 MB"; goal["rss peak"] = "< 300 MB"
    goal["cpu idle"] = "none"; label["cpu idle"] = "CPU while nothing happens (share of a core)"
    goal["plan page opens"] = "< 200 ms"; goal["del channel, yes"] = "< 200 ms"
    goal["channel picker opens"] = "< 300 ms"; goal["channel picker closes"] = "—"
    goal["record search page opens"] = "< 200 ms"; goal["record search"] = "< 1 s (stall < 100 ms)"
    goal["device page opens"] = "keep"; goal["log page opens"] = "keep"; goal["log search"] = "keep"
    goal["manual plan page opens"] = "—"; goal["configuration page opens"] = "—"
    # The earlier build's steps.
    goal["del channel"] = "< 200 ms"; goal["channel picker, all devices"] = "< 200 ms"
    goal["channel picker, one device"] = "< 200 ms"; goal["channel details opens"] = "< 200 ms"
    goal["channel details closes"] = "—"
    label["del channel"] = "\"Del Channel\" on the plan page (no question)"
    label["start"] = "start to the window painted"; label["answers"] = "start to the window answering"
    label["rss start"] = "memory after start"; label["rss pages"] = "memory after every page"
    label["rss peak"] = "peak memory"
    label["del channel, yes"] = "\"Del Channel\" → Yes on the plan page"
    label["record search"] = "record search over the recordings"
    label["log search"] = "log search over the log rows"
    ns = split(sides, side_of, " ")
    printf "<!-- gui_scale table: written by bench/gui_scale/gui_scale.sh -->\n"
    if (program == "HarbrookEarlier") printf "HarbrookEarlier. "
    printf "Measured %s on %s cores (%s), load average %s at the start and %s at the end; Release, %s, limit %d s per step", date, cores, screen, l0, l1, runs == 1 ? "one run" : "medians of " runs " runs", limit
    if (before != "") printf "; before = %s, after = %s", before, after; else printf "; %s", after
    printf ". Times: the step until its result is painted and the window answers again; in brackets the longest time the window did not answer during it.\n"
    nd = split(devlist, devs, ",")
    for (d = 1; d <= nd; d++) {
        dev = devs[d]
        printf "\n%s:\n\n", dev == 0 ? "Empty store" : dev " devices of 64 channels"
        printf "| step |"; for (s = 1; s <= ns; s++) printf " %s |", side_of[s]; printf " goal |\n"
        printf "|---|"; for (s = 1; s <= ns; s++) printf "---:|"; printf "---|\n"
        # The start and the memory first, then the steps in their order.
        nk = 0
        for (k = 1; k <= count[dev]; k++) if (order[dev, k] ~ /^(start|answers) time$/) keys[++nk] = order[dev, k]
        for (k = 1; k <= count[dev]; k++) if (order[dev, k] ~ /^(rss|cpu) /) keys[++nk] = order[dev, k]
        for (k = 1; k <= count[dev]; k++) if (order[dev, k] !~ /^(start time|answers time|rss |cpu )/) keys[++nk] = order[dev, k]
        for (k = 1; k <= nk; k++) {
            key = keys[k]
            if (key ~ / stall$/) continue
            base = key; sub(/ time$/, "", base)
            printf "| %s |", (base in label) ? label[base] : base
            for (s = 1; s <= ns; s++) printf " %s |", cell(side_of[s], dev, base)
            printf " %s |\n", (base in goal) ? goal[base] : "—"
        }
    }
    printf "<!-- end of gui_scale table -->\n"
}
