# Used by powerpc64_jump_chains.pas: prints the jump chains a PowerPC64
# assembler file holds (a conditional branch over an unconditional one to
# the label behind it, a jump to a jump, a jump to the label that follows).
function target(line) { sub(/.*[\t,]/, "", line); return line }
function is_jump(line) { return line ~ /^\tb\t\.L/ }
function is_branch(line) { return line ~ /^\tb[a-z]+[-+]?\t(cr[0-7],)?\.L/ && line !~ /^\tbl\t/ }
function is_label(line) { return line ~ /^\.L[A-Za-z]*[0-9]+:$/ }
# The first line after n that is neither a label nor a directive.
function code_after(n) {
  for (n++; n <= count && (is_label(lines[n]) || lines[n] ~ /^\t\./); n++) {}
  return n
}
{ lines[++count] = $0; if (is_label($0)) at[substr($0, 1, length($0) - 1)] = count }
END {
  for (n = 1; n <= count; n++) {
    line = lines[n]
    if (!is_jump(line) && !is_branch(line)) continue
    label = target(line)
    if (is_branch(line) && is_jump(lines[n + 1]) && lines[n + 2] == label ":")
      print "branch over a jump: " line " / " lines[n + 1]
    if (label in at && is_jump(lines[code_after(at[label])]))
      print "jump to a jump: " line " to " lines[code_after(at[label])]
    if (is_jump(line)) {
      for (m = n + 1; m <= count && lines[m] ~ /^\t\./; m++) {}
      for (; m <= count && is_label(lines[m]); m++)
        if (lines[m] == label ":") print "jump to the next label: " line
    }
  }
}
