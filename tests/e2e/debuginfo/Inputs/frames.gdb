# Used by gdb_frames.pas: two rounds of the loop in INNERMOST, then its
# return instruction (0xd65f03c0), reached an instruction at a time from
# its `end`, and the backtrace there with the unwinders the debugger chose.
break gdb_frames.pas:23
continue
print i
print sum
print count
continue
print i
print sum
delete
break gdb_frames.pas:25
continue
set language c
while *(unsigned int *)$pc != 0xd65f03c0
  stepi
end
echo --- at the return\n
bt
echo --- unwinders\n
set debug frame on
bt
set debug frame off
echo --- done\n
kill
