{ The unit that programs of targets with resources in the program itself
  load: the resources are reached through KZR_RESLOCATION, which needs no
  code here until programs ask for resources by name. }
unit kzintres;

{$implicitexceptions off}

interface

implementation

end.
