unit collections;
{$mode objkzr}
{$H+}
{$modeswitch advancedrecords}

{ Generic containers: a growable vector with sorting and searching, a
  stack on top of it, a map of sorted keys and a few generic routines. }

interface

type
  EContainer = class
    msg: AnsiString;
    constructor Create(const amsg: AnsiString);
  end;

  generic TVector<T> = class
  public type
    TCompare = function(const a, b: T): LongInt;
    TItems = array of T;
    TEnumerator = class
    private
      fvector: TVector;
      findex: LongInt;
    public
      constructor Create(v: TVector);
      function MoveNext: Boolean;
      function GetCurrent: T;
      property Current: T read GetCurrent;
    end;
  private
    fitems: TItems;
    fcount: LongInt;
    function GetItem(i: LongInt): T;
    procedure SetItem(i: LongInt; const v: T);
    procedure Grow;
    procedure Check(i: LongInt);
  public
    constructor Create;
    function Add(const v: T): LongInt;
    procedure Insert(at: LongInt; const v: T);
    procedure Delete(at: LongInt);
    function IndexOf(const v: T): LongInt;
    procedure Sort(compare: TCompare);
    function Search(const v: T; compare: TCompare): LongInt;
    procedure Reverse;
    procedure Clear;
    function ToArray: TItems;
    function GetEnumerator: TEnumerator;
    property Count: LongInt read fcount;
    property Items[i: LongInt]: T read GetItem write SetItem; default;
  end;

  generic TStack<T> = class(specialize TVector<T>)
  public
    procedure Push(const v: T);
    function Pop: T;
    function Peek: T;
    function Empty: Boolean;
  end;

  generic TMap<K, V> = class
  private type
    TEntry = record
      key: K;
      value: V;
    end;
  private
    fentries: array of TEntry;
    fcount: LongInt;
    function Find(const key: K; out at: LongInt): Boolean;
    function GetValue(const key: K): V;
    procedure SetValue(const key: K; const value: V);
  public
    function Has(const key: K): Boolean;
    function TryGet(const key: K; out value: V): Boolean;
    function KeyAt(i: LongInt): K;
    function ValueAt(i: LongInt): V;
    procedure Remove(const key: K);
    property Count: LongInt read fcount;
    property Values[const key: K]: V read GetValue write SetValue; default;
  end;

  generic TPair<A, B> = record
    first: A;
    second: B;
    class operator = (const x, y: TPair): Boolean;
  end;

generic function MaxOf<T>(const values: array of T): T;
generic function CountIf<T>(const values: array of T; const limit: T): LongInt;
generic procedure Exchange<T>(var a, b: T);

implementation

constructor EContainer.Create(const amsg: AnsiString);
begin
  msg := amsg;
end;

constructor TVector.Create;
begin
  fcount := 0;
  SetLength(fitems, 4);
end;

procedure TVector.Check(i: LongInt);
var
  s: ShortString;
begin
  if (i < 0) or (i >= fcount) then begin
    Str(i, s);
    raise EContainer.Create('index ' + s + ' out of bounds');
  end;
end;

procedure TVector.Grow;
begin
  if fcount = Length(fitems) then SetLength(fitems, 2 * Length(fitems));
end;

function TVector.GetItem(i: LongInt): T;
begin
  Check(i);
  Result := fitems[i];
end;

procedure TVector.SetItem(i: LongInt; const v: T);
begin
  Check(i);
  fitems[i] := v;
end;

function TVector.Add(const v: T): LongInt;
begin
  Grow;
  fitems[fcount] := v;
  Result := fcount;
  Inc(fcount);
end;

procedure TVector.Insert(at: LongInt; const v: T);
var
  i: LongInt;
begin
  if at = fcount then begin
    Add(v);
    Exit;
  end;
  Check(at);
  Grow;
  for i := fcount downto at + 1 do fitems[i] := fitems[i - 1];
  fitems[at] := v;
  Inc(fcount);
end;

procedure TVector.Delete(at: LongInt);
var
  i: LongInt;
begin
  Check(at);
  for i := at to fcount - 2 do fitems[i] := fitems[i + 1];
  Dec(fcount);
  fitems[fcount] := Default(T);
end;

function TVector.IndexOf(const v: T): LongInt;
begin
  for Result := 0 to fcount - 1 do
    if fitems[Result] = v then Exit;
  Result := -1;
end;

{ A merge sort: stable, so equal items keep their order. }
procedure TVector.Sort(compare: TCompare);
var
  temp: TItems;

  procedure MergeSort(lo, hi: LongInt);
  var
    mid, i, j, k: LongInt;
  begin
    if hi - lo < 1 then Exit;
    mid := (lo + hi) div 2;
    MergeSort(lo, mid);
    MergeSort(mid + 1, hi);
    i := lo;
    j := mid + 1;
    k := lo;
    while (i <= mid) and (j <= hi) do begin
      if compare(fitems[j], fitems[i]) < 0 then begin
        temp[k] := fitems[j];
        Inc(j);
      end else begin
        temp[k] := fitems[i];
        Inc(i);
      end;
      Inc(k);
    end;
    while i <= mid do begin temp[k] := fitems[i]; Inc(i); Inc(k); end;
    while j <= hi do begin temp[k] := fitems[j]; Inc(j); Inc(k); end;
    for k := lo to hi do fitems[k] := temp[k];
  end;

begin
  SetLength(temp, fcount);
  MergeSort(0, fcount - 1);
end;

function TVector.Search(const v: T; compare: TCompare): LongInt;
var
  lo, hi, mid, c: LongInt;
begin
  lo := 0;
  hi := fcount - 1;
  while lo <= hi do begin
    mid := (lo + hi) div 2;
    c := compare(fitems[mid], v);
    if c = 0 then Exit(mid);
    if c < 0 then lo := mid + 1 else hi := mid - 1;
  end;
  Result := -(lo + 1);
end;

procedure TVector.Reverse;
var
  i: LongInt;
begin
  for i := 0 to fcount div 2 - 1 do
    specialize Exchange<T>(fitems[i], fitems[fcount - 1 - i]);
end;

procedure TVector.Clear;
begin
  SetLength(fitems, 4);
  fcount := 0;
end;

function TVector.ToArray: TItems;
begin
  Result := Copy(fitems, 0, fcount);
end;

constructor TVector.TEnumerator.Create(v: TVector);
begin
  fvector := v;
  findex := -1;
end;

function TVector.TEnumerator.MoveNext: Boolean;
begin
  Inc(findex);
  Result := findex < fvector.Count;
end;

function TVector.TEnumerator.GetCurrent: T;
begin
  Result := fvector.fitems[findex];
end;

function TVector.GetEnumerator: TEnumerator;
begin
  Result := TEnumerator.Create(Self);
end;

procedure TStack.Push(const v: T);
begin
  Add(v);
end;

function TStack.Pop: T;
begin
  if fcount = 0 then raise EContainer.Create('pop of an empty stack');
  Result := fitems[fcount - 1];
  Delete(fcount - 1);
end;

function TStack.Peek: T;
begin
  Result := Items[fcount - 1];
end;

function TStack.Empty: Boolean;
begin
  Result := fcount = 0;
end;

function TMap.Find(const key: K; out at: LongInt): Boolean;
var
  lo, hi, mid: LongInt;
begin
  lo := 0;
  hi := fcount - 1;
  while lo <= hi do begin
    mid := (lo + hi) div 2;
    if fentries[mid].key = key then begin
      at := mid;
      Exit(True);
    end;
    if fentries[mid].key < key then lo := mid + 1 else hi := mid - 1;
  end;
  at := lo;
  Result := False;
end;

function TMap.GetValue(const key: K): V;
var
  at: LongInt;
begin
  if not Find(key, at) then raise EContainer.Create('no such key');
  Result := fentries[at].value;
end;

procedure TMap.SetValue(const key: K; const value: V);
var
  at, i: LongInt;
begin
  if Find(key, at) then begin
    fentries[at].value := value;
    Exit;
  end;
  if fcount = Length(fentries) then SetLength(fentries, 2 * fcount + 2);
  for i := fcount downto at + 1 do fentries[i] := fentries[i - 1];
  fentries[at].key := key;
  fentries[at].value := value;
  Inc(fcount);
end;

function TMap.Has(const key: K): Boolean;
var
  at: LongInt;
begin
  Result := Find(key, at);
end;

function TMap.TryGet(const key: K; out value: V): Boolean;
var
  at: LongInt;
begin
  Result := Find(key, at);
  if Result then value := fentries[at].value else value := Default(V);
end;

function TMap.KeyAt(i: LongInt): K;
begin
  Result := fentries[i].key;
end;

function TMap.ValueAt(i: LongInt): V;
begin
  Result := fentries[i].value;
end;

procedure TMap.Remove(const key: K);
var
  at, i: LongInt;
begin
  if not Find(key, at) then Exit;
  for i := at to fcount - 2 do fentries[i] := fentries[i + 1];
  Dec(fcount);
  fentries[fcount] := Default(TEntry);
end;

class operator TPair.= (const x, y: TPair): Boolean;
begin
  Result := (x.first = y.first) and (x.second = y.second);
end;

generic function MaxOf<T>(const values: array of T): T;
var
  i: LongInt;
begin
  Result := values[0];
  for i := 1 to High(values) do
    if values[i] > Result then Result := values[i];
end;

generic function CountIf<T>(const values: array of T; const limit: T): LongInt;
var
  i: LongInt;
begin
  Result := 0;
  for i := 0 to High(values) do
    if values[i] >= limit then Inc(Result);
end;

generic procedure Exchange<T>(var a, b: T);
var
  held: T;
begin
  held := a;
  a := b;
  b := held;
end;

end.
