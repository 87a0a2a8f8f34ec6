# The stub loader in front of a go32 executable: a 2,048-byte DOS program
# that loads the COFF image behind it into the memory of a DPMI host and
# starts it in 32-bit protected mode.  scripts/make_go32stub.sh assembles it
# into compiler/formats/go32stub.inc; docs/go32stub.md describes it.
#
# The work, in order:
#   1. shrink the program's DOS memory block to what the loader uses;
#   2. find its own file name behind the environment and open the file;
#   3. read the COFF file header, the optional header and three section
#      headers at offset 2,048 (.text, .data, .bss) and check them;
#   4. find the DPMI host (int 2Fh, 1687h), give it its private data and
#      switch to protected mode as a 32-bit client;
#   5. allocate one memory block for the image and its stack, with a code
#      and a data selector based on it, so that image addresses are offsets;
#   6. read .text and .data (their file offsets count from the COFF header)
#      through the transfer buffer, clear .bss;
#   7. jump to the entry with DS = ES = SS = the data selector, ESP at the
#      top of the block and FS = the selector of the program segment prefix.
# A failure prints one line and ends the program with exit code 1.
#
# Offsets are relative to DS = the load segment - 2 paragraphs, so that the
# labels below, which count from the start of the file, are the offsets the
# code uses.

        .code16
        .text

        .set    STACK_TOP,      0x0C00          # 1 KiB stack above the image
        .set    HEADERS,        0x0C00          # the COFF headers read
        .set    HEADERS_SIZE,   20 + 28 + 3 * 40
        .set    BUFFER,         0x0D00          # the transfer buffer
        .set    BUFFER_SIZE,    0x4000
        .set    MEMORY_END,     BUFFER + BUFFER_SIZE
        .set    IMAGE_STACK,    0x40000         # the program's stack
        .set    COFF_BASE,      2048

# The DOS header: 4 pages of 512 bytes, a header of 2 paragraphs, the memory
# above the image that the loader uses, the entry.
header:
        .ascii  "MZ"
        .word   0                               # bytes in the last page: all
        .word   4                               # pages
        .word   0                               # relocations
        .word   2                               # header paragraphs
        .word   (MEMORY_END - 2048) / 16 + 1    # extra paragraphs needed
        .word   0xFFFF                          # extra paragraphs wanted
        .word   0                               # SS
        .word   STACK_TOP - 32                  # SP
        .word   0                               # checksum
        .word   start - 32                      # IP
        .word   0                               # CS
        .word   0x1C                            # relocation table (empty)
        .word   0                               # overlay
        .word   0, 0                            # padding to 32 bytes

start:
        mov     %cs, %ax
        sub     $2, %ax
        mov     %ax, %ds
        cli
        mov     %ax, %ss
        mov     $STACK_TOP, %sp
        sti
        mov     %ax, real_segment
        mov     %es, psp_segment
        cld

        # 1. Keep the PSP (16 paragraphs, DS lies 14 above it) and what DS
        #    reaches.
        mov     $0x4A, %ah
        mov     $14 + MEMORY_END / 16 + 1, %bx
        int     $0x21
        mov     $msg_memory, %dx
        jc      fail_real

        # 2. The environment ends with two zero bytes, a word and the name.
        mov     %es:0x2C, %es
        xor     %di, %di
        xor     %al, %al
        mov     $0x7FFF, %cx
1:      repne scasb
        jne     no_name
        cmpb    %al, %es:(%di)
        jne     1b
        add     $3, %di
        push    %ds
        push    %es
        pop     %ds
        mov     %di, %dx
        mov     $0x3D00, %ax
        int     $0x21
        pop     %ds
        jc      no_name
        mov     %ax, file_handle

        # 3. The COFF headers.
        mov     %ax, %bx
        mov     $0x4200, %ax
        xor     %cx, %cx
        mov     $COFF_BASE, %dx
        int     $0x21
        jc      bad_image
        mov     $0x3F, %ah
        mov     file_handle, %bx
        mov     $HEADERS_SIZE, %cx
        mov     $HEADERS, %dx
        int     $0x21
        jc      bad_image
        cmp     $HEADERS_SIZE, %ax
        jne     bad_image
        cmpw    $0x14C, HEADERS
        jne     bad_image
        cmpw    $0x10B, HEADERS + 20
        jne     bad_image
        cmpw    $3, HEADERS + 2
        jb      bad_image

        # 4. The DPMI host, as a 32-bit client.
        mov     $0x1687, %ax
        int     $0x2F
        test    %ax, %ax
        jnz     no_dpmi
        test    $1, %bx
        jz      no_dpmi
        mov     %di, dpmi_entry
        mov     %es, dpmi_entry + 2
        mov     %si, %bx
        xor     %ax, %ax
        test    %bx, %bx
        jz      2f
        mov     $0x48, %ah
        int     $0x21
        mov     $msg_memory, %dx
        jc      fail_real
2:      mov     %ax, %es
        mov     $1, %ax
        lcall   *dpmi_entry
        mov     $msg_switch, %dx
        jc      fail_real

        # Protected mode: CS, DS and SS are 64 KiB selectors of this
        # program, ES the one of its PSP.
        mov     %es, psp_selector

        # 5. The block: the end of the highest section, page aligned, then
        #    the stack.
        xor     %ebx, %ebx
        mov     $HEADERS + 48, %si
        mov     $3, %cx
3:      mov     12(%si), %eax                   # address
        add     16(%si), %eax                   # size
        cmp     %ebx, %eax
        jbe     4f
        mov     %eax, %ebx
4:      add     $40, %si
        loop    3b
        add     $0xFFF, %ebx
        and     $0xFFFFF000, %ebx
        add     $IMAGE_STACK, %ebx
        mov     %ebx, image_size
        mov     %ebx, %ecx
        shr     $16, %ebx
        mov     $0x0501, %ax
        int     $0x31
        jc      no_memory
        mov     %bx, image_base + 2
        mov     %cx, image_base

        # Two descriptors: code, then data.
        xor     %ax, %ax
        mov     $2, %cx
        int     $0x31
        jc      no_memory
        mov     %ax, code_selector
        mov     %ax, %bx
        mov     $0x0003, %ax
        int     $0x31
        add     %bx, %ax
        mov     %ax, data_selector

        # Both at the privilege level of this code.
        mov     %cs, %ax
        and     $3, %al
        shl     $5, %al
        mov     %al, %dl
        mov     code_selector, %bx
        mov     $0xFA - 0x60, %cl               # present, code, readable
        call    set_descriptor
        mov     data_selector, %bx
        mov     $0xF2 - 0x60, %cl               # present, data, writable
        call    set_descriptor

        # 6. The contents.
        mov     data_selector, %es
        mov     $HEADERS + 48, %si
        mov     $3, %cx
5:      push    %cx
        push    %si
        testl   $0x80, 36(%si)                  # .bss: zeros
        jnz     6f
        call    load_section
        jmp     7f
6:      mov     12(%si), %edi
        mov     16(%si), %ecx
        xor     %al, %al
        addr32 rep stosb
7:      pop     %si
        pop     %cx
        add     $40, %si
        loop    5b

        mov     $0x3E, %ah
        mov     file_handle, %bx
        call    dos

        # 7. The entry.
        mov     HEADERS + 20 + 16, %ebx
        mov     code_selector, %cx
        mov     data_selector, %dx
        mov     image_size, %eax
        mov     psp_selector, %fs
        mov     %dx, %ss
        mov     %eax, %esp
        mov     %dx, %ds
        mov     %dx, %es
        movzwl  %cx, %ecx
        pushl   %ecx
        pushl   %ebx
        lretl

# The descriptor BX: base at the block, access byte CL + DL (the privilege
# level), 32-bit, limit at the end of the block.
set_descriptor:
        push    %dx
        mov     image_base + 2, %cx
        mov     image_base, %dx
        mov     $0x0007, %ax
        int     $0x31
        pop     %dx
        jc      no_memory
        mov     %dl, %al
        add     %al, %cl
        mov     $0x40, %ch
        mov     $0x0009, %ax
        int     $0x31
        jc      no_memory
        mov     image_size, %edx
        dec     %edx
        mov     %edx, %ecx
        shr     $16, %ecx
        mov     $0x0008, %ax
        int     $0x31
        jc      no_memory
        ret

# Reads the section of the header at SI to its address through the buffer.
load_section:
        mov     16(%si), %eax                   # size
        mov     %eax, remaining
        test    %eax, %eax
        jz      9f
        mov     12(%si), %eax
        mov     %eax, destination
        mov     20(%si), %edx                   # file offset behind the stub
        add     $COFF_BASE, %edx
        mov     %edx, %ecx
        shr     $16, %ecx
        mov     $0x4200, %ax
        mov     file_handle, %bx
        call    dos
        jc      bad_image
8:      mov     $BUFFER_SIZE, %ecx
        cmp     remaining, %ecx
        jbe     10f
        mov     remaining, %ecx
10:     mov     $0x3F, %ah
        mov     file_handle, %bx
        mov     $BUFFER, %dx
        call    dos
        jc      bad_image
        movzwl  %ax, %ecx
        test    %ecx, %ecx
        jz      bad_image
        mov     destination, %edi
        movzwl  %dx, %esi
        mov     %ecx, %eax
        addr32 rep movsb
        add     %eax, destination
        sub     %eax, remaining
        ja      8b
9:      ret

# A DOS call from protected mode: AX, BX, CX, DX in and out, the carry flag
# out; DS and ES of the call are this program's segment.
dos:
        push    %es
        push    %di
        mov     %eax, call_eax
        mov     %ebx, call_ebx
        mov     %ecx, call_ecx
        mov     %edx, call_edx
        movw    $0, call_flags
        mov     real_segment, %ax
        mov     %ax, call_ds
        mov     %ax, call_es
        movl    $0, call_sp
        push    %ds
        pop     %es
        mov     $call_edi, %edi
        mov     $0x0300, %ax
        mov     $0x21, %bx
        xor     %cx, %cx
        int     $0x31
        mov     call_eax, %eax
        mov     call_ebx, %ebx
        mov     call_ecx, %ecx
        mov     call_edx, %edx
        pop     %di
        pop     %es
        testb   $1, call_flags
        jz      11f
        stc
        ret
11:     clc
        ret

no_name:
        mov     $msg_name, %dx
        jmp     fail_real
bad_image:
        mov     $msg_image, %dx
        jmp     fail
no_dpmi:
        mov     $msg_dpmi, %dx
        jmp     fail_real
no_memory:
        mov     $msg_memory, %dx
        jmp     fail

# Prints the text at DX and ends the program: directly in real mode, through
# the host in protected mode.
fail:
        cmpw    $0, psp_selector
        je      fail_real
        mov     $0x09, %ah
        call    dos
        mov     $0x4C01, %ax
        int     $0x21
fail_real:
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

msg_name:       .ascii  "go32 stub: cannot open the program file\r\n$"
msg_image:      .ascii  "go32 stub: no COFF image behind the stub\r\n$"
msg_dpmi:       .ascii  "go32 stub: no 32-bit DPMI host\r\n$"
msg_memory:     .ascii  "go32 stub: not enough memory\r\n$"
msg_switch:     .ascii  "go32 stub: cannot enter protected mode\r\n$"

        .balign 4
real_segment:   .word   0
psp_segment:    .word   0
psp_selector:   .word   0
file_handle:    .word   0
dpmi_entry:     .word   0, 0
code_selector:  .word   0
data_selector:  .word   0
image_base:     .long   0
image_size:     .long   0
destination:    .long   0
remaining:      .long   0

# The real-mode call structure of the host's function 0300h.
call_edi:       .long   0
call_esi:       .long   0
call_ebp:       .long   0
                .long   0
call_ebx:       .long   0
call_edx:       .long   0
call_ecx:       .long   0
call_eax:       .long   0
call_flags:     .word   0
call_es:        .word   0
call_ds:        .word   0
call_fs:        .word   0
call_gs:        .word   0
call_ip:        .word   0
call_cs:        .word   0
call_sp:        .word   0
call_ss:        .word   0

        .org    2048
