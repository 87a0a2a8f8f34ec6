#!/bin/sh
DoExitAsm ()
{ echo "An error occurred while assembling $1"; exit 1; }
DoExitLink ()
{ echo "An error occurred while linking $1"; exit 1; }
echo Linking tests/e2e/declarations/layout
OFS=$IFS
IFS="
"
/usr/bin/aarch64-linux-gnu-ld        -L. -o tests/e2e/declarations/layout -T link1143.res -e _start
if [ $? != 0 ]; then DoExitLink tests/e2e/declarations/layout; fi
IFS=$OFS
