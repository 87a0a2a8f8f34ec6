program bom;
{ unterminated comment
