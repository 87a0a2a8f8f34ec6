# Used by gdb_spilled.pas: the variables of MIX at its loop's first
# statement.
break gdb_spilled.pas:32
continue
print v0
print v1
print v2
print v3
print v4
print v5
print v6
print v7
print v8
print v9
print v10
print v11
print v12
print v13
print v14
print v15
print v16
print v17
print v18
print v19
print v20
print v21
print v22
print v23
print v24
print v25
print v26
print v27
print v28
print v29
print v30
print v31
kill
