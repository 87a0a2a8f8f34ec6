{ The start-up unit that the Win32 linkers put into every program and
  library: the entries the image header names, which start the system unit
  and run the main routine. }
unit sysinitpas;

interface

implementation

const
  dll_process_detach = 0;
  dll_process_attach = 1;

{ The main routine of the program or library the unit is linked into,
  and the end of a library. }
procedure PascalMain; external name 'PASCALMAIN';
procedure LibraryExit; external name 'KZR_LIB_EXIT';

function GetModuleHandleW(lpModuleName: PWideChar): PtrUInt; stdcall;
  external 'kernel32.dll' name 'GetModuleHandleW';

{ A console program's entry; the main routine ends the process. }
procedure MainCRTStartup; public name '_mainCRTStartup';
begin
  kzr_win32_start(GetModuleHandleW(nil));
  kzr_win32_run_main(@PascalMain);
  Halt(ExitCode)
end;

{ A GUI program's entry. }
procedure WinMainCRTStartup; public name '_WinMainCRTStartup';
begin
  MainCRTStartup
end;

{ A library's entry: its initialisations and main block when a process
  loads it, its finalisations when the process lets it go. }
function DLLMainCRTStartup(instance: PtrUInt; reason: LongWord; reserved: Pointer): LongBool; stdcall;
  public name '_DLLMainCRTStartup';
begin
  case reason of
    dll_process_attach:
      begin
        kzr_win32_start(instance);
        kzr_win32_run_main(@PascalMain)
      end;
    dll_process_detach:
      LibraryExit;
  end;
  DLLMainCRTStartup := true
end;

function DLLWinMainCRTStartup(instance: PtrUInt; reason: LongWord; reserved: Pointer): LongBool; stdcall;
  public name '_DLLWinMainCRTStartup';
begin
  DLLWinMainCRTStartup := DLLMainCRTStartup(instance, reason, reserved)
end;

end.
