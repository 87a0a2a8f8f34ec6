#!/bin/sh
DoExitAsm ()
{ echo "An error occurred while assembling $1"; exit 1; }
DoExitLink ()
{ echo "An error occurred while linking $1"; exit 1; }
echo Linking declarations/Inputs/generic_pointers_delphi
OFS=$IFS
IFS="
"
/usr/bin/aarch64-linux-gnu-ld        -L. -o declarations/Inputs/generic_pointers_delphi -T link1350.res -e _start
if [ $? != 0 ]; then DoExitLink declarations/Inputs/generic_pointers_delphi; fi
IFS=$OFS
