// An inventory in a sorted doubly linked list of items per category, the
// categories in an ordered binary tree: classes with virtual methods,
// overridden destructors and properties with a setter that raises, an
// exception hierarchy of the program's own with handlers by class, a
// raising constructor, finally blocks that undo half-done moves, a
// journal in a dynamic array, and every instance freed once.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./inventory > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./inventory | cmp - out.txt
// RUN: %rtl_qxc -O2 -Cr -Co -CR -FU%t -FE%t %s
// RUN: %run ./inventory | cmp - out.txt
// CHECK:  bakery: 1 items, 11.00
// CHECK-NEXT:    bread x8 @ 2.75 (2 days)
// CHECK-NEXT:   books: 1 items, 45.99
// CHECK-NEXT:    atlas x1 @ 45.99
// CHECK-NEXT: fruit: 3 items, 32.20
// CHECK-NEXT:    pear x40 @ 0.30 (5 days)
// CHECK-NEXT:    banana x12 @ 0.20 (4 days)
// CHECK-NEXT:    apple x100 @ 0.25 (30 days)
// CHECK-NEXT:tools: 2 items, 185.00
// CHECK-NEXT:    hammer x10 @ 12.50
// CHECK-NEXT:    saw x3 @ 20.00
// CHECK-NEXT:step 0 done
// CHECK-NEXT:step 1 out of stock: hammer: only 8 (wanted 50, held 8)
// CHECK-NEXT:step 2 not found: kiwi [kiwi]
// CHECK-NEXT:step 3 not found: category garden [category garden]
// CHECK-NEXT:step 4 done
// CHECK-NEXT:step 5 not found: category nowhere [category nowhere]
// CHECK-NEXT:step 6 out of stock: broken: only 0 (wanted 1, held 0)
// CHECK-NEXT:  bakery: 1 items, 11.00
// CHECK-NEXT:    bread x8 @ 2.75 (2 days)
// CHECK-NEXT:   books: 1 items, 45.99
// CHECK-NEXT:    atlas x1 @ 45.99
// CHECK-NEXT: fruit: 2 items, 7.20
// CHECK-NEXT:    pear x40 @ 0.30 (5 days)
// CHECK-NEXT:    banana x12 @ 0.20 (4 days)
// CHECK-NEXT:tools: 3 items, 185.00
// CHECK-NEXT:    apple x100 @ 0.25 (30 days)
// CHECK-NEXT:    hammer x8 @ 12.50
// CHECK-NEXT:    saw x3 @ 20.00
// CHECK-NEXT:  1 add hammer to tools
// CHECK-NEXT:  2 add saw to tools
// CHECK-NEXT:  3 add pear to fruit
// CHECK-NEXT:  4 add apple to fruit
// CHECK-NEXT:  5 add banana to fruit
// CHECK-NEXT:  6 add bread to bakery
// CHECK-NEXT:  7 add atlas to books
// CHECK-NEXT:  8 take 2 hammer
// CHECK-NEXT:  9 move apple to tools
// CHECK-NEXT:destroyed 8
// CHECK-EMPTY:
program inventory;
{$mode objkzr}
{$H+}

{ An inventory kept in a sorted doubly linked list of items and an
  ordered binary tree of categories: classes with virtual methods and
  properties, exceptions of their own with handlers, finally blocks that
  undo half-done work, and a journal of the operations. }

type
  Exception = class
  private
    fmessage: AnsiString;
  public
    constructor Create(const msg: AnsiString);
    property Message: AnsiString read fmessage;
  end;

  EInventory = class(Exception);
  ENotFound = class(EInventory)
  public
    key: AnsiString;
    constructor CreateFor(const akey: AnsiString);
  end;
  EOutOfStock = class(EInventory)
  public
    wanted, held: LongInt;
  end;

  TItem = class
  private
    fname: AnsiString;
    fquantity: LongInt;
    fprice: Currency;
    procedure SetQuantity(value: LongInt);
  public
    prev, next: TItem;
    constructor Create(const aname: AnsiString; aquantity: LongInt; aprice: Currency);
    destructor Destroy; override;
    function Describe: AnsiString; virtual;
    function Value: Currency; virtual;
    property Name: AnsiString read fname;
    property Quantity: LongInt read fquantity write SetQuantity;
    property Price: Currency read fprice;
  end;

  TPerishable = class(TItem)
  public
    days: LongInt;
    function Describe: AnsiString; override;
    function Value: Currency; override;
  end;

  TItemList = class
  private
    head, tail: TItem;
    fcount: LongInt;
  public
    destructor Destroy; override;
    procedure Insert(item: TItem);
    function Find(const aname: AnsiString): TItem;
    procedure Remove(item: TItem);
    function Total: Currency;
    procedure Dump(backwards: Boolean);
    property Count: LongInt read fcount;
  end;

  TCategory = class
  public
    name: AnsiString;
    left, right: TCategory;
    items: TItemList;
    constructor Create(const aname: AnsiString);
    destructor Destroy; override;
  end;

  TStore = class
  private
    root: TCategory;
    journal: array of AnsiString;
    function Category(const aname: AnsiString; make: Boolean): TCategory;
    procedure Note(const s: AnsiString);
    procedure Walk(c: TCategory; depth: LongInt);
  public
    destructor Destroy; override;
    procedure Add(const cat: AnsiString; item: TItem);
    procedure Take(const cat, aname: AnsiString; n: LongInt);
    procedure Move(const fromcat, tocat, aname: AnsiString);
    procedure Report;
    procedure ShowJournal;
  end;

var
  destroyed: LongInt = 0;

function Money(c: Currency): AnsiString;
var
  s: ShortString;
begin
  Str(c:0:2, s);
  Result := s;
end;

function Num(n: LongInt): AnsiString;
var
  s: ShortString;
begin
  Str(n, s);
  Result := s;
end;

constructor Exception.Create(const msg: AnsiString);
begin
  fmessage := msg;
end;

constructor ENotFound.CreateFor(const akey: AnsiString);
begin
  inherited Create('not found: ' + akey);
  key := akey;
end;

constructor TItem.Create(const aname: AnsiString; aquantity: LongInt; aprice: Currency);
begin
  fname := aname;
  fprice := aprice;
  Quantity := aquantity;
end;

destructor TItem.Destroy;
begin
  Inc(destroyed);
  inherited Destroy;
end;

procedure TItem.SetQuantity(value: LongInt);
var
  e: EOutOfStock;
begin
  if value < 0 then begin
    e := EOutOfStock.Create(fname + ': only ' + Num(fquantity));
    e.wanted := fquantity - value;
    e.held := fquantity;
    raise e;
  end;
  fquantity := value;
end;

function TItem.Describe: AnsiString;
begin
  Result := fname + ' x' + Num(fquantity) + ' @ ' + Money(fprice);
end;

function TItem.Value: Currency;
begin
  Result := fprice * fquantity;
end;

function TPerishable.Describe: AnsiString;
begin
  Result := inherited Describe + ' (' + Num(days) + ' days)';
end;

function TPerishable.Value: Currency;
begin
  { Goods that keep less than a week are worth half. }
  Result := inherited Value;
  if days < 7 then Result := Result / 2;
end;

destructor TItemList.Destroy;
var
  p, q: TItem;
begin
  p := head;
  while p <> nil do begin
    q := p.next;
    p.Free;
    p := q;
  end;
  inherited Destroy;
end;

procedure TItemList.Insert(item: TItem);
var
  p: TItem;
begin
  p := head;
  while (p <> nil) and (p.Name < item.Name) do p := p.next;
  item.next := p;
  if p = nil then begin
    item.prev := tail;
    if tail <> nil then tail.next := item else head := item;
    tail := item;
  end else begin
    item.prev := p.prev;
    if p.prev <> nil then p.prev.next := item else head := item;
    p.prev := item;
  end;
  Inc(fcount);
end;

function TItemList.Find(const aname: AnsiString): TItem;
begin
  Result := head;
  while (Result <> nil) and (Result.Name <> aname) do Result := Result.next;
  if Result = nil then raise ENotFound.CreateFor(aname);
end;

procedure TItemList.Remove(item: TItem);
begin
  if item.prev <> nil then item.prev.next := item.next else head := item.next;
  if item.next <> nil then item.next.prev := item.prev else tail := item.prev;
  item.prev := nil;
  item.next := nil;
  Dec(fcount);
end;

function TItemList.Total: Currency;
var
  p: TItem;
begin
  Result := 0;
  p := head;
  while p <> nil do begin
    Result := Result + p.Value;
    p := p.next;
  end;
end;

procedure TItemList.Dump(backwards: Boolean);
var
  p: TItem;
begin
  if backwards then p := tail else p := head;
  while p <> nil do begin
    WriteLn('    ', p.Describe);
    if backwards then p := p.prev else p := p.next;
  end;
end;

constructor TCategory.Create(const aname: AnsiString);
begin
  name := aname;
  items := TItemList.Create;
end;

destructor TCategory.Destroy;
begin
  left.Free;
  right.Free;
  items.Free;
  inherited Destroy;
end;

destructor TStore.Destroy;
begin
  root.Free;
  inherited Destroy;
end;

procedure TStore.Note(const s: AnsiString);
begin
  SetLength(journal, Length(journal) + 1);
  journal[High(journal)] := s;
end;

function TStore.Category(const aname: AnsiString; make: Boolean): TCategory;
var
  link: ^TCategory;
begin
  link := @root;
  while link^ <> nil do begin
    if aname = link^.name then Exit(link^);
    if aname < link^.name then link := @link^.left else link := @link^.right;
  end;
  if not make then raise ENotFound.CreateFor('category ' + aname);
  link^ := TCategory.Create(aname);
  Result := link^;
end;

procedure TStore.Add(const cat: AnsiString; item: TItem);
begin
  Category(cat, True).items.Insert(item);
  Note('add ' + item.Name + ' to ' + cat);
end;

procedure TStore.Take(const cat, aname: AnsiString; n: LongInt);
var
  item: TItem;
begin
  item := Category(cat, False).items.Find(aname);
  item.Quantity := item.Quantity - n;
  Note('take ' + Num(n) + ' ' + aname);
end;

procedure TStore.Move(const fromcat, tocat, aname: AnsiString);
var
  source, target: TCategory;
  item: TItem;
  moved: Boolean;
begin
  source := Category(fromcat, False);
  item := source.items.Find(aname);
  source.items.Remove(item);
  moved := False;
  try
    target := Category(tocat, False);
    target.items.Insert(item);
    moved := True;
    Note('move ' + aname + ' to ' + tocat);
  finally
    { A failed move puts the item back. }
    if not moved then source.items.Insert(item);
  end;
end;

procedure TStore.Walk(c: TCategory; depth: LongInt);
begin
  if c = nil then Exit;
  Walk(c.left, depth + 1);
  WriteLn(StringOfChar(' ', depth), c.name, ': ', c.items.Count, ' items, ', Money(c.items.Total));
  c.items.Dump(depth mod 2 = 1);
  Walk(c.right, depth + 1);
end;

procedure TStore.Report;
begin
  Walk(root, 0);
end;

procedure TStore.ShowJournal;
var
  i: LongInt;
begin
  for i := 0 to High(journal) do WriteLn(i + 1:3, ' ', journal[i]);
end;

function Perishable(const aname: AnsiString; q: LongInt; p: Currency; d: LongInt): TPerishable;
begin
  Result := TPerishable.Create(aname, q, p);
  Result.days := d;
end;

procedure Attempt(store: TStore; step: LongInt);
begin
  try
    case step of
      0: store.Take('tools', 'hammer', 2);
      1: store.Take('tools', 'hammer', 50);
      2: store.Take('fruit', 'kiwi', 1);
      3: store.Take('garden', 'rake', 1);
      4: store.Move('fruit', 'tools', 'apple');
      5: store.Move('fruit', 'nowhere', 'pear');
      6: store.Add('tools', TItem.Create('broken', -1, 1));
    end;
    WriteLn('step ', step, ' done');
  except
    on e: EOutOfStock do
      WriteLn('step ', step, ' out of stock: ', e.Message, ' (wanted ', e.wanted, ', held ', e.held, ')');
    on e: ENotFound do
      WriteLn('step ', step, ' ', e.Message, ' [', e.key, ']');
    on e: Exception do
      WriteLn('step ', step, ' failed: ', e.Message);
  end;
end;

var
  store: TStore;
  step: LongInt;
begin
  store := TStore.Create;
  try
    store.Add('tools', TItem.Create('hammer', 10, 12.5));
    store.Add('tools', TItem.Create('saw', 3, 20));
    store.Add('fruit', Perishable('pear', 40, 0.3, 5));
    store.Add('fruit', Perishable('apple', 100, 0.25, 30));
    store.Add('fruit', Perishable('banana', 12, 0.2, 4));
    store.Add('bakery', Perishable('bread', 8, 2.75, 2));
    store.Add('books', TItem.Create('atlas', 1, 45.99));
    store.Report;
    for step := 0 to 6 do Attempt(store, step);
    store.Report;
    store.ShowJournal;
  finally
    store.Free;
  end;
  WriteLn('destroyed ', destroyed);
end.
