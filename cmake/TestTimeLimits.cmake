# Time limits of the tests, in seconds: three times each test's longest run
# time measured on the shared two-core build machine (idle, with four other
# builds running, and for the slow ones also with both cores held busy by two
# more processes: a CPU-bound test function then runs twice as long), never
# below 5 s, since starting a Qt process there can take a second or two. A new test gets its line here or a TIMEOUT of
# its own.
set(ZEL_TIME_LIMIT_e2e_link 22)  # 7.1 s
set(ZEL_TIME_LIMIT_e2e_dialogue 18)  # 5.9 s with both cores held busy
set(ZEL_TIME_LIMIT_e2e_mms 27)  # 8.9 s
set(ZEL_TIME_LIMIT_fault_dispatcher_garbage 30)  # 9.9 s with both cores held busy
set(ZEL_TIME_LIMIT_fault_open_close_cycles 90)  # 29.9 s with both cores held busy
set(ZEL_TIME_LIMIT_fault_port_held 5)  # 1.6 s
set(ZEL_TIME_LIMIT_fault_hangups 52)  # 17.0 s
set(ZEL_TIME_LIMIT_fault_close_during_waits 23)  # 7.6 s with both cores held busy
set(ZEL_TIME_LIMIT_fault_bad_input 39)  # 12.9 s with both cores held busy
set(ZEL_TIME_LIMIT_gui_window_layout 5)  # 0.4 s
set(ZEL_TIME_LIMIT_gui_control_settings 9)  # 2.8 s with both cores held busy
set(ZEL_TIME_LIMIT_gui_keyboard 5)  # 0.4 s
set(ZEL_TIME_LIMIT_gui_monitor 5)  # 0.6 s
set(ZEL_TIME_LIMIT_gui_app_shell 8)  # 2.5 s
set(ZEL_TIME_LIMIT_gui_control_states 11)  # 3.4 s with both cores held busy
set(ZEL_TIME_LIMIT_gui_picture_dialog 5)  # 0.3 s
set(ZEL_TIME_LIMIT_modsim_e2e 50)  # 16.3 s with the machine busy (other builds and soaks)
set(ZEL_TIME_LIMIT_modsim_upload 12)  # 3.5 s with the machine busy
set(ZEL_TIME_LIMIT_unit_text_ops 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_at_channel 5)  # 0.2 s
set(ZEL_TIME_LIMIT_unit_module_restart 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_reply_handlers 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_connection_test 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_baud_switch 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_dialogue_events 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_upload_start 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_picture_stream 11)  # 3.4 s
set(ZEL_TIME_LIMIT_unit_stream_interruptions 5)  # 1.5 s
set(ZEL_TIME_LIMIT_unit_mms_send 5)  # 0.2 s
set(ZEL_TIME_LIMIT_unit_serial_delivery 5)  # 0.2 s
set(ZEL_TIME_LIMIT_unit_serial_pty 7)  # 2.1 s
set(ZEL_TIME_LIMIT_unit_port_toggle 5)  # 1.0 s
set(ZEL_TIME_LIMIT_unit_port_names 12)  # 3.9 s with both cores held busy
set(ZEL_TIME_LIMIT_fuzz_corpus_replay 5)  # 0.1 s
set(ZEL_TIME_LIMIT_e2e_unrecognised 10)  # 2.1 s, one quiet second included
set(ZEL_TIME_LIMIT_e2e_module_words 15)  # about 3 s
set(ZEL_TIME_LIMIT_unit_unrecognised_bytes 11)  # 3.6 s, quiet seconds included
set(ZEL_TIME_LIMIT_unit_conversation_record 5)  # 0.1 s
set(ZEL_TIME_LIMIT_unit_record_reading 5)  # 0.1 s
