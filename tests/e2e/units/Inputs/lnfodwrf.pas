unit lnfodwrf;
interface
implementation
end.
