;; A plug-in shaped module for the metered-call tests: the four ABI exports
;; plus a loop whose fuel cost is five units per iteration.
(module
  (memory (export "memory") 1)
  (func (export "bl_abi_version") (result i32) (i32.const 1))
  (func (export "bl_manifest") (result i64) (i64.const 0))
  (func (export "bl_alloc") (param i32) (result i32) (i32.const 1024))
  (func (export "bl_filter") (param i32 i32 i32 i32 i32 i32 i32 i32) (result i32) (i32.const 0))
  (func (export "spin") (param i32) (result i32)
    (loop $l (br_if $l (local.tee 0 (i32.sub (local.get 0) (i32.const 1)))))
    (i32.const 7))
  (func (export "bad_alloc") (param i64) (result i32) (i32.const 0))
  (func (export "trap") (param i32) (result i32) (unreachable))
  (global (export "g") i32 (i32.const 0))
)
