# The numbers of a line, in order, into n[1..]; their count. Shared by the
# awk programs of bench/history-figures.sh and bench/before-after.sh.
function numbers(text,   k) {
  k = 0
  while (match(text, /[0-9]+(\.[0-9]+)?/)) {
    n[++k] = substr(text, RSTART, RLENGTH) + 0
    text = substr(text, RSTART + RLENGTH)
  }
  return k
}
