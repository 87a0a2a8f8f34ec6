# Used by stabs_powerpc64.pas: the loop's registers in WEIGH at its body,
# twice, and the global before the program has set it.
break stabs_powerpc64.pas:22
continue
print i
print sum
continue
print i
print count
print total
kill
