procedure f;assembler;
asm mov 1,2. 3,4 x5,K- 
e.