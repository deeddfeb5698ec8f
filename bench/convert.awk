# The conversion of filter.tmp as a user might write it in awk: reads the
# file named on the command line, writes the converted text to standard
# output. Run it in the C locale so that bytes stay bytes; it does not stop
# at a zero byte as the tool does (the benchmark's inputs hold none):
#   LC_ALL=C awk -f convert.awk filter.tmp > out
function trim(s) {
  sub(/^[ \t\n\v\f\r]+/, "", s)
  sub(/[ \t\n\v\f\r]+$/, "", s)
  return s
}
{
  if ($0 ~ /[^ \t\n\v\f\r]/) not_blank = 1
  gsub(/Tenant/, "")
  gsub(/Landlord/, "")
  gsub(/Location/, "")
  gsub(/\t/, ":")
  if ($0 == "") next
  line++
  if (index($0, ":") > 1) {
    split($0, piece, ":")
    pairs++
    separator[pairs] = line == 1 ? "" : ","
    name[pairs] = trim(piece[1])
    value[pairs] = trim(piece[2])
  }
}
END {
  if (!not_blank) exit
  for (i = 1; i <= pairs; i++) printf "%s\"%s\"", separator[i], name[i]
  printf "\n"
  for (i = 1; i <= pairs; i++) printf "%s\"%s\"", separator[i], value[i]
  printf "\n"
}
